#pragma once

#include "mouldimagegenerator.h"

#include <QList>
#include <QSize>
#include <QString>

// A demo data set: replay frames for every camera and templates for the data folder.
struct DemoSetOptions
{
    // The data folder; frames go to <folder>/replay/<serial>/<scene>/<variant>/frameNNN.png,
    // templates to <folder>/cammer<camera><detection>/template<slot>.bmp.
    QString folder;
    int cameras = 2;
    // Camera n takes sizes[n % sizes.size()].
    QList<QSize> sizes {QSize(1280, 1024)};
    quint64 seed = 1;
    int goodFrames = 4;
    int faultFrames = 2;
    // Template slots per detection (product: detection 1, mould cavity: detection 2).
    int templates = 2;
    // Detections (0-based, 2..7) that judge the empty mould besides the mould cavity, as the
    // later steps of a custom IO process do: they get its templates, and DemoRegions its
    // regions.
    QList<int> emptyMouldDetections;
    QString serialPrefix = QStringLiteral("REPLAYCAM");
    MouldImageGenerator::Jitter jitter;
    // Also writes each camera's drawn poses to <folder>/replay/<serial>/poses.txt, one line per
    // frame index: "frame dx dy angle gain blur"; the templates' follow as frames 1000 + slot.
    bool writePoses = false;
};

namespace DemoSet {

// Serial (folder name) of camera n, 0-based: the prefix and the number from 1 in two digits.
QString serial(const DemoSetOptions &options, int camera);

// The detections that judge scene: their templates show it.
QList<int> sceneDetections(const DemoSetOptions &options, MouldImageGenerator::Scene scene);

// Writes the whole set, each file through a temporary name. False with a message on the first
// file that cannot be written.
bool write(const DemoSetOptions &options, QString *error);

} // namespace DemoSet
