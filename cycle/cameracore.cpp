/*
 * Runs one camera's part of the detection cycle. The constructor builds a working and a stored
 * region set of the channel's image size, a detector over the working set and the templates, and
 * the camera's own CameraAlignment as the default aligner. loadDetections() reads regions and
 * templates, then prepares the enabled detections; saving or restoring regions and changing
 * templates prepare again. judge() checks the connection, the frame's age and its shape, then
 * judges a clone of the newest frame, aligned first when an aligner is set. It keeps its lines and
 * report in members that publishJudgement() emits and clears, so the two run in that order.
 */
#include "cycle/cameracore.h"

#include "base/messagecatalogue.h"
#include "camera/camerachannel.h"
#include "cycle/cameraalignment.h"
#include "cycle/framecorrection.h"
#include "records/alarmimagequeue.h"
#include "records/imagearchive.h"

#include <QtDebug>
#include <exception>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>

CameraCore::CameraCore(int camera, CameraChannel *channel, const SystemParameters &parameters,
                       QObject *parent)
    : QObject(parent), m_camera(camera), m_channel(channel), m_parameters(parameters)
{
    const int type = channel->cameraType();
    m_regions = std::make_unique<CameraRegionSet>(camera, type, &parameters);
    m_storedRegions = std::make_unique<CameraRegionSet>(camera, type, &parameters);
    const QSize size = channel->imageSize();
    m_regions->setImageSize(size.width(), size.height());
    m_storedRegions->setImageSize(size.width(), size.height());
    m_detector = std::make_unique<CameraDetector>(*m_regions, m_templates, type, &parameters);
    // Every region starts OK, so a camera not yet judged reports no failed region.
    for (auto &flags : m_regionOk)
        flags.fill(true);
    m_ownAligner = std::make_unique<CameraAlignment>(parameters);
    // m_aligner points at the owned aligner until setAligner() replaces it; the owned one is kept
    // either way.
    m_aligner = m_ownAligner.get();
    connect(channel, &CameraChannel::sigConnectionChanged, this, &CameraCore::sigConnectionChanged);
}

CameraCore::~CameraCore() = default;

bool CameraCore::isConnected() const
{
    return m_channel->isConnected();
}

bool CameraCore::grabFrame()
{
    if (!m_channel->grabFrame())
        return false;
    // The timer restarts only on a new frame, so judge() measures the time since the last new one.
    m_sinceNewFrame.start();
    return true;
}

const cv::Mat &CameraCore::frame() const
{
    return m_channel->frame();
}

void CameraCore::loadDetections(QSqlDatabase parameterDatabase)
{
    const QSize size = m_channel->imageSize();
    m_regions->loadRegions(size.width(), size.height(), parameterDatabase);
    m_regions->loadIgnoreMasks(kDetections);
    // Both copies start identical, so regionsEdited() is false right after loading.
    m_storedRegions->assignFrom(*m_regions);
    for (int j = 0; j < kDetections; ++j)
        loadTemplates(j);
    prepareEnabledDetections();
}

void CameraCore::loadTemplates(int detection)
{
    const QSize size = m_channel->imageSize();
    // qMax keeps at least one slot, so a maxTemplates of 0 still loads 1.
    m_templates[size_t(detection)].load(m_camera, detection, size.width(), size.height(),
                                        m_channel->colorMode(), qMax(1, m_parameters.maxTemplates));
}

void CameraCore::prepareEnabledDetections()
{
    for (int j = 0; j < kDetections; ++j) {
        if (m_parameters.detectionEnabled[size_t(j)])
            prepareDetection(j);
    }
}

bool CameraCore::regionsEdited() const
{
    return !m_regions->sameAs(*m_storedRegions);
}

void CameraCore::restoreRegions()
{
    m_regions->assignFrom(*m_storedRegions);
    prepareEnabledDetections();
}

bool CameraCore::saveRegions(QSqlDatabase parameterDatabase, QString *error)
{
    // Detections that share their parameters judge the partner detection with the same regions.
    if (m_parameters.syncMouldWithProduct)
        m_regions->copyDetectionRegions();
    // On failure the stored copy is untouched, so regionsEdited() still reports the edits. The
    // partner copy made above has already changed the working set, though.
    if (!m_regions->saveRegions(parameterDatabase, error))
        return false;
    m_storedRegions->assignFrom(*m_regions);
    prepareEnabledDetections();
    return true;
}

void CameraCore::prepareDetection(int detection)
{
    // Exceptions are caught here, so one detection that fails leaves prepareEnabledDetections()
    // free to prepare the rest.
    try {
        m_detector->prepareDetection(detection);
        if (m_aligner)
            m_aligner->prepare(detection, m_templates[size_t(detection)].slot(0), *m_regions);
    } catch (const std::exception &failure) {
        // A detection that cannot be prepared judges its frames NG (unprepared regions).
        qWarning("Camera %d detection %d cannot be prepared: %s", m_camera, detection,
                 failure.what());
    }
}

bool CameraCore::evaluate(int detection)
{
    // judge() followed by publishJudgement() on the calling thread.
    const bool judged = judge(detection);
    publishJudgement();
    return judged;
}

bool CameraCore::judge(int detection)
{
    // Every result flag except temperature starts NG, so each early return below leaves the camera
    // NG. Only this detection's region flags start OK.
    m_judgementLines.clear();
    m_detectorRan = m_reportReady = false;
    m_resultOk = m_imageOk = false;
    m_temperatureOk = true;
    m_regionOk[size_t(detection)].fill(true);
    // The frame judged last time stays out of this result: kept as this NG's alarm image it
    // would show the operator a picture the verdict was not made on.
    m_detector->setFrame(detection, cv::Mat());
    if (!m_channel->isConnected()) {
        qWarning("Camera %d is lost: detection %d judged NG", m_camera, detection);
        return false;
    }
    // Only a free-running camera that has delivered at least one frame is aged. With
    // m_frameMaxAgeMs at 500 and 800 ms since the last new frame, the camera is judged NG.
    if (m_frameMaxAgeMs > 0 && !m_parameters.externalTrigger && m_sinceNewFrame.isValid()
        && m_sinceNewFrame.hasExpired(m_frameMaxAgeMs)) {
        qWarning("Camera %d has delivered no frame for %lld ms: detection %d judged NG", m_camera,
                 m_sinceNewFrame.elapsed(), detection);
        return false;
    }
    const cv::Mat &newest = m_channel->frame();
    // The frame must match the regions' size and be 8-bit grey or four-channel 8-bit; anything
    // else, an empty frame included, is not judged.
    if (newest.cols != m_regions->imageWidth() || newest.rows != m_regions->imageHeight()
        || (newest.type() != CV_8UC1 && newest.type() != CV_8UC4)) {
        qWarning("Camera %d detection %d: no frame of %dx%d to judge", m_camera, detection,
                 m_regions->imageWidth(), m_regions->imageHeight());
        return false;
    }
    try {
        // The clone gives the detector a frame that shares no pixel data with the channel's frame.
        cv::Mat judged = newest.clone();
        m_detector->setFrame(detection, judged);
        if (m_aligner) {
            bool notAligned = false;
            m_detector->setCorrectedFrame(
                    detection,
                    correctedFrame(*m_aligner, m_parameters, detection, judged, &notAligned));
            // An alignment failure only adds a record line; judging goes on with whatever frame
            // correctedFrame() returned.
            if (notAligned)
                m_judgementLines
                        << QStringLiteral("ALIGN FAIL = %1, %2").arg(m_camera).arg(detection);
        }
        // m_detectorRan is set before judging, so a throw still lets publishJudgement() emit the
        // detector's record lines. m_reportReady is set only after judging succeeds.
        m_detectorRan = true;
        m_detector->judgeDetection(detection);
        m_reportReady = true;
    } catch (const std::exception &failure) {
        qWarning("Camera %d detection %d could not be judged: %s", m_camera, detection,
                 failure.what());
        return false;
    }
    const CameraDetector &d = *m_detector;
    // Flags are copied only up to kMaxRegions; any further regions keep the OK set above.
    for (int k = 0; k < m_regions->regionCount(detection) && k < CameraDetector::kMaxRegions; ++k)
        m_regionOk[size_t(detection)][size_t(k)] = d.regionOk(detection, k);
    m_resultOk = d.resultOk();
    m_imageOk = d.imageOk();
    m_temperatureOk = d.temperatureOk();
    return true;
}

void CameraCore::publishJudgement()
{
    // The judge's own lines go first, then the detector's.
    QStringList lines = m_judgementLines;
    if (m_detectorRan)
        lines << m_detector->lastReport().recordLines;
    for (const QString &line : qAsConst(lines))
        emit sigRecordLine(line);
    if (m_reportReady)
        emit sigDetectionJudged(m_detector->lastReport());
    // Clearing here makes a second call without a new judge() emit nothing.
    m_judgementLines.clear();
    m_detectorRan = m_reportReady = false;
}

QVector<bool> CameraCore::judgeAtOnce(const QVector<CameraCore *> &cores, int detection)
{
    // Each core touches only its own detector, aligner and frame, and reads the parameters and
    // its channel, which only the waiting thread writes.
    QVector<bool> judged(cores.size());
    // Each task writes only its own element of results, so no element is written by two threads.
    bool *results = judged.data();
    cv::parallel_for_(cv::Range(0, cores.size()), [&](const cv::Range &range) {
        for (int i = range.start; i < range.end; ++i)
            results[i] = cores[i]->judge(detection);
    });
    return judged;
}

bool CameraCore::regionOk(int detection, int index) const
{
    return m_regionOk.at(size_t(detection)).at(size_t(index));
}

void CameraCore::resetResults()
{
    m_resultOk = m_imageOk = m_temperatureOk = true;
    for (auto &flags : m_regionOk)
        flags.fill(true);
    for (int j = 0; j < kDetections; ++j) {
        for (int k = 0; k < m_regions->regionCount(j) && k < CameraDetector::kMaxRegions; ++k)
            m_detector->clearRegionResult(j, k);
    }
}

void CameraCore::clearTemplates(int detection)
{
    TemplateSet &templates = m_templates[size_t(detection)];
    // Slot 0 is kept, since the loop starts at 1. The archive then deletes every template file of
    // the detection.
    for (int slot = 1; slot < templates.slotCount(); ++slot)
        templates.remove(slot);
    ImageArchive::deleteTemplates(m_camera, detection);
}

int CameraCore::addTemplate(int detection, const cv::Mat &frame, QString *error)
{
    TemplateSet &templates = m_templates.at(size_t(detection));
    // A negative slot from the archive means the detection may hold no further template.
    const int slot = ImageArchive::nextTemplateIndex(m_camera, detection, templates.slotCount());
    if (slot < 0) {
        if (error)
            *error = text(Msg::MaxTemplateNumberIsOne);
        return -1;
    }
    if (!templates.store(slot, frame, error))
        return -1;
    // Preparing again makes the new template take part in the next judgement.
    prepareDetection(detection);
    return slot;
}

bool CameraCore::deleteTemplate(int detection, int slot)
{
    if (!m_templates.at(size_t(detection)).remove(slot))
        return false;
    prepareDetection(detection);
    return true;
}

void CameraCore::reloadTemplates(int detection)
{
    loadTemplates(detection);
    prepareDetection(detection);
}

bool CameraCore::saveReTrainImage(int detection)
{
    const cv::Mat &frame = m_channel->frame();
    if (frame.empty())
        return false;
    QString error;
    if (!m_templates[size_t(detection)].store(0, frame.clone(), &error)) {
        qWarning("Camera %d detection %d: template not stored: %s", m_camera, detection,
                 qPrintable(error));
        return false;
    }
    prepareDetection(detection);
    return true;
}

void CameraCore::saveFailImage(int detection, bool ok)
{
    const cv::Mat &judged = m_detector->frame(detection);
    if (judged.empty())
        return;
    AlarmImageQueue &queue = AlarmImageQueue::instance();
    if (!ok) {
        // Only the first failed region is noted, numbered from 1, so index 2 is noted as 3.
        for (int k = 0; k < m_regions->regionCount(detection) && k < CameraDetector::kMaxRegions;
             ++k) {
            if (!regionOk(detection, k)) {
                queue.noteFailedRegion(m_camera, detection, k + 1);
                break;
            }
        }
    }
    // The image is stored with flag 1 for OK and 0 for NG, matching the signal below.
    queue.store(m_camera, detection, ok ? AlarmImageQueue::Ok : AlarmImageQueue::Ng, judged, false);
    emit sigFailImageChanged(detection, ok ? 1 : 0);
}

void CameraCore::updateFailImage(int detection, int flag)
{
    emit sigFailImageChanged(detection, flag);
}

void CameraCore::keepNgFrame(int detection)
{
    const cv::Mat &judged = m_detector->frame(detection);
    if (judged.empty())
        return;
    std::deque<cv::Mat> &kept = m_ngFrames[size_t(detection)];
    // The newest frame goes to the front. With kKeptNgFrames at 3, a fourth push drops the oldest
    // from the back.
    kept.push_front(judged.clone());
    while (kept.size() > size_t(kKeptNgFrames))
        kept.pop_back();
}
