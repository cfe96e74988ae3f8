/*
 * Judges the regions of each detection of one camera against its templates and reports the
 * results. prepareDetection must run first for a detection: it builds the valid mask from the
 * ignore mask and ignore regions, trains the defect and similarity models from the template slots
 * and moves the preparation generation on, which makes every cached valid mask be rebuilt.
 * setFrame and setCorrectedFrame store the frames; judgeDetection works on the corrected frame,
 * previewRegion on the raw one. Both share the scratch images m_work and m_opened, and
 * judgeDetection also fills m_alarmMap, whose written rectangles are kept so that the next
 * judgement clears only those.
 */
#include "detect/cameradetector.h"

#include "detect/cameraregionset.h"
#include "detect/greyimage.h"
#include "detect/regionfunction.h"
#include "detect/temperaturesource.h"

#include <algorithm>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// Such regions are never judged: ignore regions only shape the valid mask in prepareDetection.
bool isSkipped(int function)
{
    return function == IgnoreAreaFunction || function == PositionFunction
            || function == AngleCorrectionFunction;
}

// Band functions build their work image from a grey-level band in bandWork.
bool isBandFunction(int function)
{
    return function == SpotFunction || function == BlackAreaFunction
            || function == WhiteAreaFunction || function == WhiteNumberFunction;
}

// Callers clamp size to at least 1 before calling.
cv::Mat ellipse(int size)
{
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, {size, size});
}

// The filter of a region's work image. Beyond the region's rectangle there are no alarm pixels:
// OpenCV's default border would count them as set while eroding, so that a line thinner than
// the kernel survived wherever it touched the rectangle's edge, and the result of a region
// depended on where its edges were drawn.
void openAlarms(const cv::Mat &work, cv::Mat &opened, int size)
{
    cv::morphologyEx(work, opened, cv::MORPH_OPEN, ellipse(size), cv::Point(-1, -1), 1,
                     cv::BORDER_CONSTANT, cv::Scalar(0));
}

// The part of a region's mask that lies over r, the region's rectangle clipped to the image.
cv::Mat maskPart(const Region &region, const cv::Rect &r)
{
    // region.mask covers the shape's bounds, so r is moved into mask coordinates; for bounds
    // starting at x = -10, r starts at 0 and the mask part at column 10.
    const QRect bounds = region.shape->rect();
    return region.mask(cv::Rect(r.x - bounds.x(), r.y - bounds.y(), r.width, r.height));
}

} // namespace

// m_parameters is dereferenced at once and throughout, so parameters must not be null. Registering
// DetectionReport lets it travel through queued signal connections.
CameraDetector::CameraDetector(CameraRegionSet &regions, const TemplateSets &templates,
                               int cameraType, const SystemParameters *parameters, QObject *parent)
    : QObject(parent), m_regionSet(regions), m_templates(templates), m_parameters(parameters),
      m_cameraType(cameraType), m_luma(m_parameters->grayChannel != 0)
{
    qRegisterMetaType<DetectionReport>();
}

CameraDetector::~CameraDetector() = default;

int CameraDetector::width() const
{
    return m_regionSet.imageWidth();
}

int CameraDetector::height() const
{
    return m_regionSet.imageHeight();
}

// The corrected frame starts as the raw one; a later setCorrectedFrame replaces only it, so
// judgeDetection and previewRegion may see different images.
void CameraDetector::setFrame(int detection, const cv::Mat &frame)
{
    m_rawFrames.at(detection) = frame;
    m_correctedFrames.at(detection) = frame;
}

void CameraDetector::setCorrectedFrame(int detection, const cv::Mat &frame)
{
    m_correctedFrames.at(detection) = frame;
}

// Only 8-bit frames with 1 or 4 channels, at exactly the camera's size, are judged.
bool CameraDetector::isUsable(const cv::Mat &frame) const
{
    return frame.cols == width() && frame.rows == height()
            && (frame.type() == CV_8UC1 || frame.type() == CV_8UC4);
}

cv::Mat CameraDetector::greyOf(const cv::Mat &frame) const
{
    return GreyImage::grey(frame, m_luma);
}

// Empty for a shape without area, and also when the shape lies wholly outside the image.
cv::Rect CameraDetector::cropOf(const Region &region) const
{
    const QRect bounds = region.shape->rect();
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return {};
    return cv::Rect(bounds.x(), bounds.y(), bounds.width(), bounds.height())
            & cv::Rect(0, 0, width(), height());
}

// The cache is rebuilt when the region's mask serial, the detection's preparation generation or
// the clipped rectangle changes. The returned reference stays valid only until this same entry is
// rebuilt.
const cv::Mat &CameraDetector::regionValid(int detection, int index, const Region &region,
                                           const cv::Rect &r)
{
    ValidCache &cache = m_validCache[detection][index];
    const PreparedDetection &prepared = m_detections[detection];
    if (cache.maskSerial != region.maskSerial || cache.generation != prepared.generation
        || cache.rect != r || cache.valid.empty()) {
        cv::bitwise_and(prepared.validMask(r), maskPart(region, r), cache.valid);
        cache.maskSerial = region.maskSerial;
        cache.generation = prepared.generation;
        cache.rect = r;
    }
    return cache.valid;
}

void CameraDetector::prepareDetection(int detection)
{
    PreparedDetection &prepared = m_detections.at(detection);
    for (DefectModel &model : prepared.defect)
        model.reset();
    for (SimilarityModel &model : prepared.similarity)
        model.reset();
    // A new generation makes regionValid rebuild every cached mask of this detection.
    prepared.generation = ++m_generation;
    prepared.brightnessNorm = 0;

    const cv::Mat &ignore = m_regionSet.ignoreMask(detection);
    // With no ignore mask of the camera's size the valid mask stays empty, so judgeDetection
    // reports UnpreparedError for each judged region; the models have already been reset.
    if (ignore.empty() || ignore.cols != width() || ignore.rows != height()) {
        prepared.validMask.release();
        return;
    }
    // Pixels marked in the ignore mask or covered by an ignore region are not judged.
    prepared.validMask = ignore.clone();
    const int count = m_regionSet.regionCount(detection);
    for (int k = 0; k < count; ++k) {
        const Region &region = m_regionSet.region(detection, k);
        const cv::Rect r = cropOf(region);
        // The region's mask bytes are copied over r, so within r they take the place of the ignore
        // mask's bytes.
        if (region.func == IgnoreAreaFunction && !r.empty() && !region.mask.empty())
            maskPart(region, r).copyTo(prepared.validMask(r));
    }
    // Any nonzero byte marks an ignored pixel, not only 255, so the inversion is a test for 0.
    cv::compare(prepared.validMask, 0, prepared.validMask, cv::CMP_EQ);

    const TemplateSet &templates = m_templates.at(detection);
    std::vector<cv::Mat> greys(templates.slotCount());
    std::vector<double> norms(templates.slotCount(), 0);
    // Each slot is converted and its L2 norm taken at most once, however many regions use it.
    auto greyTemplate = [&](int slot) -> const cv::Mat & {
        if (greys[slot].empty()) {
            greys[slot] = greyOf(templates.slot(slot));
            norms[slot] = cv::norm(greys[slot], cv::NORM_L2);
        }
        return greys[slot];
    };

    for (int k = 0; k < count; ++k) {
        const Region &region = m_regionSet.region(detection, k);
        if (region.func != DefectFunction && region.func != SimilarityFunction)
            continue;
        const cv::Rect r = cropOf(region);
        if (r.empty() || region.mask.empty())
            continue;
        cv::Mat valid;
        // The uncached valid mask is built here because regionValid's cache belongs to the judging
        // path.
        cv::bitwise_and(prepared.validMask(r), maskPart(region, r), valid);
        DefectModel &defect = prepared.defect[k];
        SimilarityModel &similarity = prepared.similarity[k];
        if (region.func == DefectFunction)
            defect.initialise(valid);
        else
            similarity.initialise(valid);
        for (int slot = 0; slot < templates.slotCount(); ++slot) {
            if (!templates.isValid(slot))
                continue;
            const cv::Mat &grey = greyTemplate(slot);
            // A template slot of another size cannot be cut with the frame's rectangle, so it is
            // skipped.
            if (grey.cols != width() || grey.rows != height())
                continue;
            // Every template used overwrites the target, so the last one remains.
            prepared.brightnessNorm = norms[slot];
            if (region.func == DefectFunction)
                defect.addTemplate(grey(r));
            else
                similarity.addTemplate(grey(r));
        }
        // Models are finished only after every usable template was added; a region with none is
        // still finished.
        if (region.func == DefectFunction)
            defect.finish(region.sensitivity, m_parameters->amplify);
        else
            similarity.finish();
    }
}

// Defect regions take their own minWH only when all algorithm parameters are shown, otherwise the
// global filter size; functions without a case use 1.
int CameraDetector::openingSize(const Region &region) const
{
    const SystemParameters &p = *m_parameters;
    int size = 1;
    switch (region.func) {
    case DefectFunction:
        size = p.showAllAlgorithmParameters ? region.minWH : p.filterSize;
        break;
    case SpotFunction:
    case BlackAreaFunction:
    case WhiteAreaFunction:
        size = p.minSpot;
        break;
    case WhiteNumberFunction:
        size = region.minWH;
        break;
    default:
        break;
    }
    // A structuring element needs at least one pixel.
    return std::max(size, 1);
}

// Spot takes its band from the two bytes of minWH in either order (bytes 200 and 40 give 40..200);
// black area keeps 0..sensitivity; the other band functions keep sensitivity..255. Returns false
// when no valid pixel lies in the band, leaving work all zero.
bool CameraDetector::bandWork(const Region &region, const cv::Mat &image, const cv::Mat &valid,
                              cv::Mat &work) const
{
    int lo = 0, hi = 255;
    switch (region.func) {
    case SpotFunction: {
        const int first = RegionValues::byteOf(region.minWH, 0);
        const int second = RegionValues::byteOf(region.minWH, 1);
        lo = std::min(first, second);
        hi = std::max(first, second);
        break;
    }
    case BlackAreaFunction:
        hi = region.sensitivity;
        break;
    default:
        lo = region.sensitivity;
        break;
    }
    GreyImage::grayBand(image, lo, hi, work);
    cv::bitwise_and(work, valid, work);
    if (cv::countNonZero(work) == 0)
        return false;
    if (region.func == WhiteNumberFunction)
        cv::morphologyEx(work, work, cv::MORPH_CLOSE, ellipse(std::max(region.minWH, 1)));
    return true;
}

// Reallocates when the camera size changed; otherwise only the rectangles written since the last
// clear are zeroed, instead of the whole frame.
void CameraDetector::clearAlarmMap()
{
    if (m_alarmMap.cols != width() || m_alarmMap.rows != height()) {
        m_alarmMap = cv::Mat::zeros(height(), width(), CV_8UC1);
    } else {
        for (const cv::Rect &r : m_alarmedRects)
            m_alarmMap(r).setTo(0);
    }
    m_alarmedRects.clear();
}

// A hotspot of (-1, -1) means none; ok is not touched here, judgeDetection sets it beforehand.
void CameraDetector::clearRegionResult(int detection, int index)
{
    RegionState &state = m_results.at(detection).at(index);
    state.result = 0;
    state.boxes.clear();
    state.hotspot = QPoint(-1, -1);
}

// Without an answer, or without a "value" key, the reading is 0. The hotspot keys are fractions of
// the image size. ok holds when the reading lies between the low halves of sensitivity and area in
// either order: 80 and 30 give 30..80.
void CameraDetector::judgeTemperature(int detection, int index, const Region &region,
                                      RegionState &state)
{
    QJsonObject answer;
    if (m_temperatureSource) {
        answer = m_temperatureSource->queryTemperature(
                {{QLatin1String("detect"), detection}, {QLatin1String("funcNO"), index}});
    }
    int measured = int(answer.value(QLatin1String("value")).toVariant().toDouble());
    // Real thermal cameras apply the compensation themselves; a simulated camera measures
    // nothing, so its reading is the compensation.
    if (m_cameraType == SimulatedCamera || !m_temperatureSource)
        measured += RegionValues::highHalf(region.minWH);
    state.result = measured;
    m_report.temperatures.append(measured);
    if (answer.contains(QLatin1String("point_x")) && answer.contains(QLatin1String("point_y"))) {
        state.hotspot = QPoint(int(answer.value(QLatin1String("point_x")).toDouble() * width()),
                               int(answer.value(QLatin1String("point_y")).toDouble() * height()));
    }
    const int first = RegionValues::lowHalf(region.sensitivity);
    const int second = RegionValues::lowHalf(region.area);
    state.ok = measured >= std::min(first, second) && measured <= std::max(first, second);
}

// The last value is m_resultOk as it stands after this region, so it reflects this region and
// those before it, not later ones. Similarity and black, white and number regions leave numbers
// empty; for other functions numbers carries the area limit actually used.
void CameraDetector::addReportEntry(int detection, int index, const Region &region,
                                    const RegionState &state)
{
    const SystemParameters &p = *m_parameters;
    const int limit = p.showAllAlgorithmParameters ? region.area : p.alarmArea;
    int first = region.sensitivity, second = region.area, third = -1;
    QVector<int> numbers;
    switch (region.func) {
    case SpotFunction:
        numbers = {region.func,
                   state.result,
                   region.sensitivity,
                   region.area,
                   RegionValues::byteOf(region.minWH, 0),
                   RegionValues::byteOf(region.minWH, 1)};
        break;
    case SimilarityFunction:
        second = -1;
        break;
    case BlackAreaFunction:
    case WhiteAreaFunction:
    case WhiteNumberFunction:
        first = 0;
        break;
    case TemperatureFunction:
        first = second = -1;
        numbers = {region.func, state.result, RegionValues::lowHalf(region.sensitivity),
                   RegionValues::lowHalf(region.area), RegionValues::lowHalf(region.minWH)};
        break;
    default:
        third = region.minWH;
        numbers = {region.func, state.result, region.sensitivity, limit, region.minWH};
        break;
    }
    RegionReportEntry entry;
    entry.key = QStringLiteral("%1;%2;%3").arg(m_regionSet.camera()).arg(detection).arg(index);
    entry.values = {index, region.func, state.result, first, second, third, m_resultOk ? 1 : 0};
    m_report.entries.append(entry);
    m_report.regionFlags.append(state.ok ? 1 : 0);
    m_report.numbers.append(numbers);
}

// A disabled camera passes without a signal, while m_report is already reset for it.
bool CameraDetector::judgeDetection(int detection)
{
    const SystemParameters &p = *m_parameters;
    const int camera = m_regionSet.camera();
    m_resultOk = m_imageOk = m_temperatureOk = true;
    for (RegionState &state : m_results.at(detection))
        state.ok = true;
    m_report = DetectionReport();
    m_report.camera = camera;
    m_report.detection = detection;
    m_report.key = QStringLiteral("%1;%2").arg(camera).arg(detection);

    if (camera >= 0 && camera < kCameraPositions && !p.cameraEnabled[camera])
        return true;

    // The corrected frame is judged, not the raw one.
    const cv::Mat &frame = m_correctedFrames[detection];
    if (!isUsable(frame)) {
        // Without a frame of the camera's size nothing can be judged; never pass it unseen.
        qWarning("Camera %d detection %d: no frame of %dx%d to judge", camera, detection, width(),
                 height());
        m_resultOk = m_imageOk = false;
        m_report.resultOk = false;
        emit sigDetectionJudged(m_report);
        return false;
    }
    PreparedDetection &prepared = m_detections[detection];
    // Brightness matching needs the whole frame; otherwise only the regions are converted.
    cv::Mat judged;
    // The whole grey frame is scaled so that its L2 norm equals the norm of the last template
    // used, saturated to 8 bits.
    const bool normalizeBrightness = p.matchTemplateBrightness && prepared.brightnessNorm > 0;
    if (normalizeBrightness)
        cv::normalize(greyOf(frame), judged, prepared.brightnessNorm, 0, cv::NORM_L2, CV_8U);
    clearAlarmMap();

    const int count = m_regionSet.regionCount(detection);
    for (int k = 0; k < count; ++k) {
        const Region &region = m_regionSet.region(detection, k);
        RegionState &state = m_results[detection][k];
        // Results are cleared even for skipped regions, so no stale boxes remain.
        clearRegionResult(detection, k);
        if (isSkipped(region.func))
            continue;

        const cv::Rect r = cropOf(region);
        int error = 0;
        // Only the first error found is reported. An erroneous region gets no report entry and
        // keeps ok true, yet fails the whole result.
        if (region.mask.empty())
            error = EmptyMaskError;
        else if (prepared.validMask.empty())
            error = UnpreparedError;
        else if (r.empty())
            error = EmptyRectError;
        if (error) {
            const QString line = QStringLiteral("REG RUN ERROR = %1, %2, %3")
                                         .arg(camera)
                                         .arg(detection)
                                         .arg(error);
            m_report.recordLines.append(line);
            emit sigRecordLine(line);
            m_resultOk = false;
            continue;
        }

        if (region.func == TemperatureFunction) {
            judgeTemperature(detection, k, region, state);
        } else {
            // judged(r) is a view of the normalised frame; otherwise only the region's pixels are
            // converted.
            const cv::Mat image = normalizeBrightness ? judged(r) : greyOf(frame(r));
            bool alarmed = false;
            int score = 0;
            if (region.func == DefectFunction) {
                alarmed = prepared.defect[k].compare(image, m_work);
            } else if (isBandFunction(region.func)) {
                alarmed = bandWork(region, image, regionValid(detection, k, region, r), m_work);
            } else if (region.func == SimilarityFunction) {
                // Similarity only scores: alarmed stays false, so it never writes the alarm map.
                score = prepared.similarity[k].score(image, regionValid(detection, k, region, r));
            }

            // An empty work image opens to nothing: no alarm pixels, no blobs.
            int total = 0;
            // The area of each outer contour is the polygon it encloses, so holes count and blobs
            // one pixel wide add little or nothing.
            if (alarmed) {
                openAlarms(m_work, m_opened, openingSize(region));
                m_opened.copyTo(m_alarmMap(r));
                m_alarmedRects.push_back(r);
                std::vector<std::vector<cv::Point>> contours;
                cv::findContours(m_opened, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
                for (const std::vector<cv::Point> &contour : contours) {
                    total = int(total + cv::contourArea(contour));
                    // Boxes are capped at kMaxAlarmBoxes while total counts every blob; boxes are
                    // in frame coordinates with exclusive right and bottom.
                    if (int(state.boxes.size()) < kMaxAlarmBoxes) {
                        const cv::Rect box = cv::boundingRect(contour);
                        const int left = box.x + r.x, top = box.y + r.y;
                        state.boxes.push_back({left, top, left + box.width, top + box.height});
                    }
                }
            } else {
                // The region's part of the map is replaced, as an alarmed region would be.
                for (const cv::Rect &alarmedRect : m_alarmedRects) {
                    if ((alarmedRect & r).area() > 0) {
                        m_alarmMap(r).setTo(0);
                        break;
                    }
                }
            }
            // White number regions count boxes, so their result never exceeds kMaxAlarmBoxes.
            state.result = region.func == SimilarityFunction ? score
                    : region.func == WhiteNumberFunction     ? int(state.boxes.size())
                                                             : total;

            // Spot must lie within sensitivity..area, area functions stay at most area, similarity
            // reaches at least sensitivity; defect regions compare with the limit in reverse when
            // the template is an NG image.
            switch (region.func) {
            case SpotFunction:
                state.ok = state.result >= region.sensitivity && state.result <= region.area;
                break;
            case BlackAreaFunction:
            case WhiteAreaFunction:
            case WhiteNumberFunction:
                state.ok = state.result <= region.area;
                break;
            case SimilarityFunction:
                state.ok = state.result >= region.sensitivity;
                break;
            default: {
                const int limit = p.showAllAlgorithmParameters ? region.area : p.alarmArea;
                state.ok = p.templateIsNgImage ? state.result >= limit : state.result <= limit;
                break;
            }
            }
        }

        // A failing temperature fails only the temperature flag, and the overall result too unless
        // temperatureAlarmNoStop is set.
        const bool temperature = region.func == TemperatureFunction;
        (temperature ? m_temperatureOk : m_imageOk) &= state.ok;
        if (!state.ok && !(temperature && p.temperatureAlarmNoStop))
            m_resultOk = false;
        addReportEntry(detection, k, region, state);
    }

    m_report.resultOk = m_resultOk;
    emit sigDetectionJudged(m_report);
    return m_resultOk;
}

// The overlay is cleared first, so every false return leaves it empty. Only band functions are
// previewed, on the raw frame; the alarm map and the report are not touched.
bool CameraDetector::previewRegion(int detection, int index)
{
    if (m_previewOverlay.cols != width() || m_previewOverlay.rows != height())
        m_previewOverlay = cv::Mat::zeros(height(), width(), CV_8UC1);
    else
        m_previewOverlay.setTo(0);
    if (index < 0 || index >= kMaxRegions)
        return false;
    RegionState &state = m_results.at(detection)[index];
    state.result = 0;
    state.boxes.clear();
    if (index >= m_regionSet.regionCount(detection))
        return false;
    const Region &region = m_regionSet.region(detection, index);
    const cv::Mat &frame = m_rawFrames[detection];
    const cv::Rect r = cropOf(region);
    if (!isBandFunction(region.func) || !isUsable(frame) || r.empty() || region.mask.empty()
        || m_detections[detection].validMask.empty())
        return false;

    if (bandWork(region, greyOf(frame(r)), regionValid(detection, index, region, r), m_work)) {
        openAlarms(m_work, m_opened, openingSize(region));
        m_opened.copyTo(m_previewOverlay(r));
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(m_opened, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
        if (region.func == WhiteNumberFunction) {
            // Unlike judging, the contour count is not capped here.
            state.result = int(contours.size());
        } else {
            for (const std::vector<cv::Point> &contour : contours)
                state.result = int(state.result + cv::contourArea(contour));
        }
    }
    // True also when no pixel fell in the band; the result then stays 0.
    return true;
}
