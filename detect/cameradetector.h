#pragma once

#include "detect/defectmodel.h"
#include "detect/detectionreport.h"
#include "detect/similaritymodel.h"
#include "detect/templateset.h"
#include "params/systemparameters.h"

#include <QObject>
#include <QPoint>
#include <array>
#include <vector>

class CameraRegionSet;
class TemperatureSource;
struct Region;

// An alarm rectangle in image coordinates; right and bottom lie one past the blob.
struct AlarmBox
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const AlarmBox &other) const
    {
        return left == other.left && top == other.top && right == other.right
                && bottom == other.bottom;
    }
};

// The detection engine of one camera. prepareDetection() learns a model per region from the
// templates; judgeDetection() runs every region's function on the detection's frame, fills the
// result fields the cycle reads and reports what it judged. Runs on the GUI thread.
class CameraDetector : public QObject
{
    Q_OBJECT

public:
    using TemplateSets = std::array<TemplateSet, kDetections>;

    static constexpr int kMaxRegions = 50;
    static constexpr int kMaxAlarmBoxes = 99;

    // Region run errors reported as "REG RUN ERROR".
    enum RunError { EmptyRectError = 253, UnpreparedError = 254, EmptyMaskError = 255 };

    // regions and templates belong to the camera's view and outlive the detector. The frame
    // size is the region set's image size; colour cameras deliver CV_8UC4 frames. The grey
    // conversion of colour frames is chosen once, here, from grayChannel.
    CameraDetector(CameraRegionSet &regions, const TemplateSets &templates, int cameraType,
                   const SystemParameters *parameters, QObject *parent = nullptr);
    ~CameraDetector() override;

    // The thermal camera asked for temperature regions; without one a region reads as on a
    // simulated camera (its compensation).
    void setTemperatureSource(TemperatureSource *source) { m_temperatureSource = source; }

    // The newest frame grabbed for a detection: what the preview shows, and also the frame
    // judged until setCorrectedFrame() gives the aligned and motion-corrected one.
    void setFrame(int detection, const cv::Mat &frame);
    void setCorrectedFrame(int detection, const cv::Mat &frame);
    const cv::Mat &frame(int detection) const { return m_rawFrames.at(detection); }
    const cv::Mat &correctedFrame(int detection) const { return m_correctedFrames.at(detection); }

    void prepareDetection(int detection);
    // Judges the detection's regions; returns resultOk. Emits sigRecordLine for every region
    // that cannot run and sigDetectionJudged at the end.
    bool judgeDetection(int detection);
    // Runs the grey-band step of a spot, black, white or white-number region on the detection's
    // newest frame into previewOverlay(); returns false when there is nothing to show.
    bool previewRegion(int detection, int index);

    bool resultOk() const { return m_resultOk; }
    bool imageOk() const { return m_imageOk; }
    bool temperatureOk() const { return m_temperatureOk; }
    bool regionOk(int detection, int index) const { return m_results[detection][index].ok; }
    int regionResult(int detection, int index) const { return m_results[detection][index].result; }
    const std::vector<AlarmBox> &alarmRects(int detection, int index) const
    {
        return m_results[detection][index].boxes;
    }
    // A temperature region's hottest or coldest point, (-1, -1) when the camera gave none.
    QPoint hotspot(int detection, int index) const { return m_results[detection][index].hotspot; }
    void clearRegionResult(int detection, int index);
    const cv::Mat &alarmMap() const { return m_alarmMap; }
    const cv::Mat &previewOverlay() const { return m_previewOverlay; }
    const DetectionReport &lastReport() const { return m_report; }

    const cv::Mat &validMask(int detection) const { return m_detections.at(detection).validMask; }
    // 0 until a defect or similarity region of the detection was prepared.
    double brightnessNorm(int detection) const { return m_detections.at(detection).brightnessNorm; }
    const DefectModel &defectModel(int detection, int index) const
    {
        return m_detections.at(detection).defect[index];
    }

signals:
    // An operation-record line.
    void sigRecordLine(const QString &text);
    void sigDetectionJudged(const DetectionReport &report);

private:
    struct PreparedDetection
    {
        cv::Mat validMask;
        quint64 generation = 0;
        double brightnessNorm = 0;
        std::array<DefectModel, kMaxRegions> defect;
        std::array<SimilarityModel, kMaxRegions> similarity;
    };
    struct RegionState
    {
        bool ok = true;
        int result = 0;
        std::vector<AlarmBox> boxes;
        QPoint hotspot {-1, -1};
    };
    // validMask(R) AND the region's mask, kept until the mask or the preparation changes.
    struct ValidCache
    {
        quint64 maskSerial = 0;
        quint64 generation = 0;
        cv::Rect rect;
        cv::Mat valid;
    };

    int width() const;
    int height() const;
    // A frame of the camera's size, 8-bit grey or 32-bit colour.
    bool isUsable(const cv::Mat &frame) const;
    cv::Mat greyOf(const cv::Mat &frame) const;
    cv::Rect cropOf(const Region &region) const;
    const cv::Mat &regionValid(int detection, int index, const Region &region, const cv::Rect &r);
    // Builds the work image of a grey-band region; false when no pixel is set.
    bool bandWork(const Region &region, const cv::Mat &image, const cv::Mat &valid,
                  cv::Mat &work) const;
    int openingSize(const Region &region) const;
    void clearAlarmMap();
    void judgeTemperature(int detection, int index, const Region &region, RegionState &state);
    void addReportEntry(int detection, int index, const Region &region, const RegionState &state);

    CameraRegionSet &m_regionSet;
    const TemplateSets &m_templates;
    const SystemParameters *m_parameters;
    int m_cameraType;
    bool m_luma;
    TemperatureSource *m_temperatureSource = nullptr;

    std::array<cv::Mat, kDetections> m_rawFrames;
    std::array<cv::Mat, kDetections> m_correctedFrames;
    std::array<PreparedDetection, kDetections> m_detections;
    std::array<std::array<RegionState, kMaxRegions>, kDetections> m_results;
    std::array<std::array<ValidCache, kMaxRegions>, kDetections> m_validCache;
    quint64 m_generation = 0;

    bool m_resultOk = true;
    bool m_imageOk = true;
    bool m_temperatureOk = true;
    DetectionReport m_report;
    cv::Mat m_alarmMap;
    // Parts of the alarm map that hold alarm pixels of the current judgement.
    std::vector<cv::Rect> m_alarmedRects;
    cv::Mat m_previewOverlay;
    cv::Mat m_work;
    cv::Mat m_opened;
};
