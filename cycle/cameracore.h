#pragma once

#include "detect/cameradetector.h"
#include "detect/cameraregionset.h"
#include "params/systemparameters.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVector>
#include <array>
#include <deque>
#include <memory>
#include <opencv2/core/mat.hpp>

class CameraChannel;
class FrameAligner;

// One camera as the detection cycle sees it: the channel that delivers frames, the camera's
// regions, templates and detection engine, and the result flags of the last evaluation. The
// camera view only displays what is kept here. Lives on the GUI thread.
class CameraCore : public QObject
{
    Q_OBJECT

public:
    static constexpr int kKeptNgFrames = 3;

    // channel belongs to the camera registry and outlives the core; parameters is the live
    // record.
    CameraCore(int camera, CameraChannel *channel, const SystemParameters &parameters,
               QObject *parent = nullptr);
    ~CameraCore() override;

    int camera() const { return m_camera; }
    CameraChannel *channel() const { return m_channel; }
    // Answers at once what the camera's thread last found: false from the moment a camera is
    // found lost until it is back with its settings.
    bool isConnected() const;
    // Takes the camera's newest frame; true when it is new.
    bool grabFrame();
    const cv::Mat &frame() const;
    // A camera that runs free but has delivered nothing for longer than this is judged NG:
    // it may have died before its loss is known, and its last frame shows the mould as it was
    // then. 0 judges every frame (cameras triggered by the cycle deliver only when asked).
    void setFrameMaxAge(int milliseconds) { m_frameMaxAgeMs = milliseconds; }

    // Reads the regions of the camera's table in the parameter database and the templates of
    // every detection, and prepares the models of the enabled ones. The regions read become
    // both the working and the stored copy.
    void loadDetections(QSqlDatabase parameterDatabase);
    void prepareDetection(int detection);
    void prepareEnabledDetections();
    // The working copy: what the area editor changes and the cycle judges with.
    CameraRegionSet &regions() { return *m_regions; }
    // The copy that matches the parameter database.
    const CameraRegionSet &storedRegions() const { return *m_storedRegions; }
    // The working copy holds edits that are not stored.
    bool regionsEdited() const;
    // Drops the edits: the working copy becomes the stored one again.
    void restoreRegions();
    // Stores the working copy (with the partner detections' regions copied first when the
    // detections share their parameters) in one transaction. Only once it is stored does it
    // become the stored copy; on failure the stored copy and the database stay as they were.
    bool saveRegions(QSqlDatabase parameterDatabase, QString *error = nullptr);
    CameraDetector &detector() { return *m_detector; }
    const CameraDetector::TemplateSets &templates() const { return m_templates; }

    // Alignment and motion correction before judging, by default the camera's own
    // CameraAlignment; without an aligner frames are judged as grabbed. Set it before
    // loadDetections(), which prepares it.
    void setAligner(FrameAligner *aligner) { m_aligner = aligner; }

    // Judges detection on the newest frame and publishes the result. Whatever goes wrong (no
    // frame, a frame of the wrong size, a failure inside the image library) leaves the camera
    // NG: a result that was not computed never counts as OK. False when the detection could not
    // be judged.
    bool evaluate(int detection);
    // evaluate() in two halves. judge() computes and keeps the result without a signal, so the
    // cores of several cameras may judge at once on worker threads while their own thread waits;
    // publishJudgement() then emits what the judging recorded, on the core's thread.
    bool judge(int detection);
    void publishJudgement();
    // judge() for every core at once, one task each, the calling thread taking part; returns
    // when all are done, with each result in the order of cores.
    static QVector<bool> judgeAtOnce(const QVector<CameraCore *> &cores, int detection);

    bool resultOk() const { return m_resultOk; }
    bool imageOk() const { return m_imageOk; }
    bool temperatureOk() const { return m_temperatureOk; }
    bool regionOk(int detection, int index) const;
    // Every flag OK, every region's measured value 0.
    void resetResults();
    // NG without a judged frame: the camera's part in an alarm an earlier run left active.
    void markNg() { m_resultOk = m_imageOk = false; }

    // Per detection: passed in this cycle, and a template sample still to be taken.
    std::array<bool, kDetections> detectionPassed {};
    std::array<bool, kDetections> samplePending {};
    // The view's readiness for camera-triggered cycles; nothing sets it yet, so camera
    // triggering starts no cycle.
    bool readyForTrigger = false;

    // Relearning: deletes every template file of the detection and frees every slot but 0,
    // which the next sample replaces.
    void clearTemplates(int detection);
    // Stores frame as a further template of the detection: in the first free slot, else in
    // place of the oldest one but the first. Returns the slot, or -1 when the detection holds
    // a single template or the frame cannot be stored.
    int addTemplate(int detection, const cv::Mat &frame, QString *error = nullptr);
    // Frees a slot and deletes its file; the first template is only replaced by relearning.
    bool deleteTemplate(int detection, int slot);
    // Reads the detection's template files again.
    void reloadTemplates(int detection);
    // Stores the newest frame of the detection as its template in slot 0.
    bool saveReTrainImage(int detection);
    // Puts the detection's judged frame into the image writer's hand-over area, not yet pending.
    void saveFailImage(int detection, bool ok);
    // The view redraws the detection's alarm image (flag 0) or its OK image (flag 1).
    void updateFailImage(int detection, int flag);
    // The most recent NG frames of a detection, newest first, for the area editor.
    void keepNgFrame(int detection);
    const std::deque<cv::Mat> &ngFrames(int detection) const { return m_ngFrames.at(detection); }

signals:
    // The channel's connection changes, on the GUI thread.
    void sigConnectionChanged(bool connected);
    // The view flashes its alarm for a second.
    void sigAlarmFlash();
    void sigFailImageChanged(int detection, int flag);
    void sigRecordLine(const QString &text);
    void sigDetectionJudged(const DetectionReport &report);

private:
    // Reads the detection's template files into its slots.
    void loadTemplates(int detection);

    const int m_camera;
    CameraChannel *const m_channel;
    const SystemParameters &m_parameters;
    std::unique_ptr<CameraRegionSet> m_regions;
    std::unique_ptr<CameraRegionSet> m_storedRegions;
    CameraDetector::TemplateSets m_templates;
    std::unique_ptr<CameraDetector> m_detector;
    std::unique_ptr<FrameAligner> m_ownAligner;
    FrameAligner *m_aligner = nullptr;
    int m_frameMaxAgeMs = 0;
    // Since the last new frame; invalid before the first.
    QElapsedTimer m_sinceNewFrame;
    bool m_resultOk = true;
    bool m_imageOk = true;
    bool m_temperatureOk = true;
    std::array<std::array<bool, CameraDetector::kMaxRegions>, kDetections> m_regionOk {};
    std::array<std::deque<cv::Mat>, kDetections> m_ngFrames;
    // What the last judge() has to publish: its own record lines, and whether the detector
    // produced a report (and its record lines) to send.
    QStringList m_judgementLines;
    bool m_detectorRan = false;
    bool m_reportReady = false;
};
