#pragma once

#include "detect/regionfunction.h"
#include "detect/roiinterface.h"
#include "params/systemparameters.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class StoredNumbers;

// One region of a detection: its shape, the mask computed from the shape, and its function
// with the three parameter words.
struct Region
{
    std::unique_ptr<ROIInterface> shape;
    // 255 inside the shape, the size of the shape's bounding rectangle.
    cv::Mat mask;
    // Changes whenever mask is rebuilt, so detectors can tell a stale cache.
    quint64 maskSerial = 0;
    int minWH = 0;
    int sensitivity = 0;
    int area = 0;
    int func = DefectFunction;
    int shapeType = RectangleShape;

    RegionParameters parameters() const { return {minWH, sensitivity, area}; }
};

// The regions of one camera position for its eight detections, with their storage in the
// camera's table of "PARAM.db" and the detections' ignore masks. The area editor keeps two of
// these per camera (working and stored copy); the detection engine reads the working copy.
// Everything runs on the GUI thread.
class CameraRegionSet
{
public:
    static constexpr int kMaxRegions = 50;
    static constexpr int kExtraValues = 8;
    static constexpr int kMaxOutput = 8;
    // The editor drops dragged rectangles and rings smaller than this in either direction.
    static constexpr int kMinShapeSize = 11;

    // parameters are the settings that choose functions and defaults, usually the live record;
    // cameraType is what the camera reports (0 simulated, 1 visible, 2 thermal).
    CameraRegionSet(int camera, int cameraType, const SystemParameters *parameters);
    CameraRegionSet(const CameraRegionSet &) = delete;
    CameraRegionSet &operator=(const CameraRegionSet &) = delete;

    int camera() const { return m_camera; }
    int cameraType() const { return m_cameraType; }
    const SystemParameters &parameters() const { return *m_parameters; }
    int imageWidth() const { return m_width; }
    int imageHeight() const { return m_height; }
    void setImageSize(int width, int height);

    int regionCount(int detection) const { return int(m_detections.at(detection).regions.size()); }
    const Region &region(int detection, int index) const;
    // The shape for the editor to move or resize; call shapeChanged() when it is done.
    ROIInterface &shape(int detection, int index);
    int outN(int index) const { return m_outN.at(index); }
    const std::array<int, kExtraValues> &extraValues(int detection) const
    {
        return m_detections.at(detection).extra;
    }
    bool isFull(int detection) const { return regionCount(detection) >= kMaxRegions; }

    // Reads the table "cammer<camera>" for an image of width x height, inserting a missing
    // detection row. Returns the detections whose stored count was out of range; each starts
    // empty and the caller shows the camera parameter file error for it. Rows that are not
    // whole numbers are damaged (see damagedDetections()); loading never writes over them.
    QList<int> loadRegions(int width, int height, QSqlDatabase database);
    // The regions loadRegions() would give a detection of the camera from database (0 for a
    // missing row or a count out of range), read without writing anything; nothing when the
    // camera's table cannot be read (error says why).
    static std::optional<int> storedRegionCount(QSqlDatabase database, int camera, int detection,
                                                QString *error = nullptr);
    // Writes every detection's row and region rows, deleting rows beyond each count, in one
    // transaction: either the whole set is stored or nothing changes. Once stored, no row of the
    // set is damaged any more.
    // After saving the parameter database's own regions, the caller has the parameter store keep
    // its good copy: the plant's regions are what a damaged database must be restored with.
    bool saveRegions(QSqlDatabase database, QString *error = nullptr);

    // The detections (bit j for detection j) whose stored rows the last load found damaged: a
    // count out of range (the detection starts empty), a detection row or region row holding
    // anything but whole numbers. An unreadable count is never taken as 0: the detection loads
    // the region rows stored for it (a save writes exactly the rows below the count and deletes
    // the others). An unreadable region row loads as a missing one does, as the default
    // rectangle, and unreadable further values read as 0, since nothing reads them. Each is
    // logged. A detection stays marked until saveRegions() writes the rows again; the cycle
    // withholds the clamp for it meanwhile. Copied by assignFrom().
    int damagedDetections() const;
    // One operator text per damaged detection, naming the camera, the detection and its rows.
    QStringList damageTexts() const;

    // Appends a rectangle or ring the operator dragged out, or a polygon from tapped vertices.
    // The new region is selected and gets the default function with parameters copied from the
    // detection's last region (or the function's defaults for the first). Returns its index, or
    // -1 when the detection is full (or a polygon has fewer than 3 vertices).
    int addRegion(int detection, std::unique_ptr<ROIInterface> shape);
    int addPolygon(int detection, const QVector<QPoint> &vertices);
    // Duplicates the selected region (else the previously selected one, else the last) centred
    // on point. Returns the new index, or -1 when the detection is empty or full.
    int copyRegion(int detection, int selected, int previous, const QPoint &point);
    // Removes a region; later regions move up one index. The removed region's rectangle is
    // cleared in the ignore mask, which is written again.
    bool deleteRegion(int detection, int index, QString *error = nullptr);
    bool deleteAllRegions(int detection, QString *error = nullptr);

    int defaultFunction(int detection) const;
    // Switches to the next function the settings offer and resets the parameters for it.
    void cycleFunction(int detection, int index);
    // Switches to the given function and resets the parameters for it, whatever the settings
    // offer (tools and tests that build region sets).
    void setFunction(int detection, int index, int function);
    // Copies regions to the partner detections of the detection mode when both share their
    // parameters: mode 0 detection 0 to 1, modes 1 and 2 detections 0 to 2 and 1 to 3.
    void copyDetectionRegions();
    void assignFrom(const CameraRegionSet &other);
    // Whether the stored form of the two sets is the same (counts, the further values, every
    // region's shape and parameters, the outputs of the region indexes in use).
    bool sameAs(const CameraRegionSet &other) const;

    // Slider setters. page picks the part of the word: spot regions keep Min Gray (page 0) and
    // Max Gray (page 1) in the low bytes of minWH, temperature regions two 16-bit halves in each
    // word (page 0 low, page 1 high). Other functions replace the word.
    void setMinWH(int detection, int index, int value, int page = 0);
    void setSensitivity(int detection, int index, int value, int page = 0);
    void setArea(int detection, int index, int value, int page = 0);
    void setOutN(int index, int output);

    // After the editor moved, resized or nudged a shape: normalize it and rebuild its mask.
    void shapeChanged(int detection, int index);
    // Moves a whole region; rectangles and rings are then shifted back inside the image.
    void moveRegion(int detection, int index, int dx, int dy);

    // Reads "ignorepoint.bmp" of each detection below detections; a missing file or one of
    // another size gives an all-zero mask.
    void loadIgnoreMasks(int detections);
    const cv::Mat &ignoreMask(int detection) const { return m_detections.at(detection).ignoreMask; }
    bool saveIgnoreMask(int detection, QString *error = nullptr) const;
    // Zeroes the mask and writes it (resampling).
    bool clearIgnoreMask(int detection, QString *error = nullptr);

private:
    struct Detection
    {
        std::vector<Region> regions;
        std::array<int, kExtraValues> extra {};
        cv::Mat ignoreMask;
        // The stored rows the last load could not read whole, until they are saved again.
        QStringList damagedRows;
    };

    int appendRegion(int detection, std::unique_ptr<ROIInterface> shape);
    void noteDamage(int detection, const QString &row, const StoredNumbers &stored,
                    const QString &instead);
    void setWord(int detection, int index, int Region::*word, int value, int page);
    void copyDetection(int from, int to);
    static void refreshMask(Region &region);
    static Region copyOfRegion(const Region &region);

    int m_camera;
    int m_cameraType;
    const SystemParameters *m_parameters;
    int m_width = 0;
    int m_height = 0;
    std::array<Detection, kDetections> m_detections;
    std::array<int, kMaxRegions> m_outN {};
};
