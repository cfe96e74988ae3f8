-- Default "PARAM.db": the system parameters of a fresh panel and one empty region table per
-- camera position. Values are space-separated integers in the positions the loader expects
-- (params/parameterrows.cpp); see docs/parameters.md before adding a key.

CREATE TABLE sysparam (name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);

-- Grab delays of detections 0..7, tenths of a second.
INSERT INTO sysparam VALUES ('trigInDelay', '5 10 5 10 0 0 0 0');
-- Exposure, gain, clarity and contrast of cameras 0..3 (cameras 4..7: system5, system6).
INSERT INTO sysparam VALUES ('exposeTime', '30 30 30 30');
INSERT INTO sysparam VALUES ('adjustPlus', '32 32 32 32');
INSERT INTO sysparam VALUES ('sharp', '0 0 0 0');
INSERT INTO sysparam VALUES ('contrast', '50 50 50 50');
-- Standard machine, no auto exposure or shading; black, white and similarity areas offered.
INSERT INTO sysparam VALUES ('numFailDetect', '0 0 0 0 0 1 1 1');
-- Gamma of cameras 0..7.
INSERT INTO sysparam VALUES ('numAllDetect', '70 70 70 70 70 70 70 70');
-- No password protection and no operator password yet.
INSERT INTO sysparam VALUES ('isPswUsed', '0');
INSERT INTO sysparam VALUES ('password', '');
-- Product and mould detection on, motion correction off, 100 OK images kept.
INSERT INTO sysparam VALUES ('system1', '0 1 0 -1 0 0 0 100 1');
-- 10 templates, min spot 3, 100 NG images, 0.5 s pulses, Chinese, offset 8000, speed 12,
-- input notice after 60 s.
INSERT INTO sysparam VALUES ('system2', '0 10 3 100 5 5 0 0 0 0 0 0 0 0 8000 0 12 60');
-- The safety door lifts the alarm; defect, spot, ignore and position areas offered;
-- automatic logout after 300 s.
INSERT INTO sysparam VALUES ('system3', '0 1 0 1 1 1 1 0 300 0 0');
-- New defect regions: filter size 3, alarm area 100.
INSERT INTO sysparam VALUES ('system4', '0 3 100');
INSERT INTO sysparam VALUES ('system5', '30 30 32 32 0 0 50 50 0 0 0 0 0');
INSERT INTO sysparam VALUES ('system6', '30 30 32 32 0 0 50 50 0 1 0 0');
-- Alarm output idles high, the other outputs low.
INSERT INTO sysparam VALUES ('system7', '0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0');
-- Position 1 is kept in 2..8; the log is on.
INSERT INTO sysparam VALUES ('system8', '2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0');
-- Thermal cameras measure at 1 m.
INSERT INTO sysparam VALUES ('system9', '0 0 0 0 0 0 0 0 0 0 100 100 100 100 100 100 100 100 0 0');
-- Thermal temperature range 1 on every camera.
INSERT INTO sysparam VALUES ('system10', '0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 1 1 1');
INSERT INTO sysparam VALUES ('system11', '0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 1 1 1');
-- Results recorded every 30 minutes; monochrome cameras.
INSERT INTO sysparam VALUES ('system12', '0 0 0 0 0 0 0 0 0 0 0 30 0 0 0 0 0 0 0 0');
INSERT INTO sysparam VALUES ('mirror', '0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0');
INSERT INTO sysparam VALUES ('enable', '1 1 1 1 1 1 1 1');

-- Region tables of camera positions 0..7: every detection starts without regions.
CREATE TEMP TABLE detections (d INTEGER);
INSERT INTO detections VALUES (0), (1), (2), (3), (4), (5), (6), (7);

CREATE TABLE cammer0 (name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);
INSERT INTO cammer0 SELECT 'detect' || d, '0 0 0 0 0 0 0 0 0' FROM detections;
CREATE TABLE cammer1 (name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);
INSERT INTO cammer1 SELECT 'detect' || d, '0 0 0 0 0 0 0 0 0' FROM detections;
CREATE TABLE cammer2 (name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);
INSERT INTO cammer2 SELECT 'detect' || d, '0 0 0 0 0 0 0 0 0' FROM detections;
CREATE TABLE cammer3 (name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);
INSERT INTO cammer3 SELECT 'detect' || d, '0 0 0 0 0 0 0 0 0' FROM detections;
CREATE TABLE cammer4 (name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);
INSERT INTO cammer4 SELECT 'detect' || d, '0 0 0 0 0 0 0 0 0' FROM detections;
CREATE TABLE cammer5 (name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);
INSERT INTO cammer5 SELECT 'detect' || d, '0 0 0 0 0 0 0 0 0' FROM detections;
CREATE TABLE cammer6 (name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);
INSERT INTO cammer6 SELECT 'detect' || d, '0 0 0 0 0 0 0 0 0' FROM detections;
CREATE TABLE cammer7 (name TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);
INSERT INTO cammer7 SELECT 'detect' || d, '0 0 0 0 0 0 0 0 0' FROM detections;
