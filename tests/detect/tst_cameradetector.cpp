/*
 * Exercises CameraDetector on small 64 x 48 frames through a Camera fixture. The fixture holds the
 * parameters, a region set, one template set per detection and the detector reading all three. A
 * test adds regions with a function, learns templates, then calls prepare, which builds the
 * per-region models (such as the defect envelope). Only after that does judge set a frame and run
 * judgeDetection. Outcomes are read back from the alarm map, region results, alarm boxes and the
 * DetectionReport. init and cleanup give each test its own temporary current folder, so files such
 * as ignore masks stay apart between tests.
 */
#include "base/datafolders.h"
#include "detect/cameradetector.h"
#include "detect/cameraregionset.h"
#include "detect/circle.h"
#include "detect/clustomrect.h"
#include "detect/greyimage.h"
#include "detect/imagefiles.h"
#include "detect/temperaturesource.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A new single-channel image of one grey value.
cv::Mat flat(int value, int width = kWidth, int height = kHeight)
{
    return cv::Mat(height, width, CV_8UC1, cv::Scalar(value));
}

// Paints r in place. A cv::Mat shares its pixel buffer, so the caller's image changes too, and the
// same image is returned for chaining.
cv::Mat with(cv::Mat image, const cv::Rect &r, int value)
{
    image(r).setTo(value);
    return image;
}

// Answers every temperature query with the same reading.
class FixedTemperature : public TemperatureSource
{
public:
    // answer is returned unchanged for every query, and each query is kept in requests so the test
    // can check what was asked.
    QJsonObject answer;
    QList<QJsonObject> requests;

    QJsonObject queryTemperature(const QJsonObject &request) override
    {
        requests.append(request);
        return answer;
    }
};

// One camera position 0 with its regions, templates and detection engine, in a temporary data
// folder. Filter size and minimum spot are 1 so that openings keep single pixels, and any alarm
// area above 0 makes a defect region NG.
struct Camera
{
    // p is declared before regions and detector, so it exists when its address is handed to them.
    // Both keep that pointer, so later edits to p, even after prepare, reach the detector.
    explicit Camera(int cameraType = VisibleCamera, int width = kWidth, int height = kHeight)
        : regions(0, cameraType, &p), detector(regions, templates, cameraType, &p)
    {
        p.defectAlgorithmEnabled = 1;
        p.filterSize = 1;
        p.minSpot = 1;
        p.alarmArea = 0;
        p.maxTemplates = 10;
        regions.setImageSize(width, height);
    }

    // Returns the new region's index, which the region setters and detector queries need.
    int add(int detection, const QRect &rect, int function)
    {
        const int k = regions.addRegion(detection, std::make_unique<ClustomRect>(rect));
        regions.setFunction(detection, k, function);
        return k;
    }

    // Sizes the detection's template set for exactly as many slots as there are frames, then
    // stores frame s in slot s.
    void learn(int detection, const std::vector<cv::Mat> &frames)
    {
        TemplateSet &set = templates[detection];
        set.load(0, detection, regions.imageWidth(), regions.imageHeight(), false,
                 int(frames.size()));
        for (size_t s = 0; s < frames.size(); ++s)
            QVERIFY(set.store(int(s), frames[s]));
    }

    void prepare(int detection = 0)
    {
        regions.loadIgnoreMasks(detection + 1);
        // Must come after regions and templates are set; the models built here are not rebuilt by
        // judge.
        detector.prepareDetection(detection);
    }

    bool judge(const cv::Mat &frame, int detection = 0)
    {
        detector.setFrame(detection, frame);
        return detector.judgeDetection(detection);
    }

    // cv::Mat::at takes the row first, so y comes before x.
    uchar alarmAt(int x, int y) const { return detector.alarmMap().at<uchar>(y, x); }

    SystemParameters p;
    CameraRegionSet regions;
    CameraDetector::TemplateSets templates;
    CameraDetector detector;
};

// QRect built from two corner points includes both, so this region is 58 x 42 pixels.
const QRect kWhole(QPoint(3, 3), QPoint(60, 44));

} // namespace

Q_DECLARE_METATYPE(cv::Mat)
Q_DECLARE_METATYPE(cv::Rect)
Q_DECLARE_METATYPE(cv::Vec4b)

class TestCameraDetector : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneTemplateOpensEdgesAndKeepsSensitivityElsewhere_data();
    void oneTemplateOpensEdgesAndKeepsSensitivityElsewhere();
    void severalTemplatesSpanTheirRange();
    void amplifiedDeviationWidensTheEnvelope();
    void bestTemplateDecides_data();
    void bestTemplateDecides();
    void spotBandOrdersItsBytes_data();
    void spotBandOrdersItsBytes();
    void spotPresenceNeedsTheMinimumArea_data();
    void spotPresenceNeedsTheMinimumArea();
    void whiteNumberCountsAtMost99Blobs_data();
    void whiteNumberCountsAtMost99Blobs();
    void blackAndWhiteAreas_data();
    void blackAndWhiteAreas();
    void defectVerdictFollowsTheNgImageSetting_data();
    void defectVerdictFollowsTheNgImageSetting();
    void regionEdgesFilterLikeCleanSurroundings_data();
    void regionEdgesFilterLikeCleanSurroundings();
    void similarityScore_data();
    void similarityScore();
    void temperatureRegions_data();
    void temperatureRegions();
    void ignoredPixelsNeverAlarm();
    void regionsThatCannotRunAreRecorded();
    void reportEntries();
    void brightnessIsMatchedToTheTemplates();
    void disabledCameraPasses();
    void colourFramesAreConverted_data();
    void colourFramesAreConverted();
    void previewCountsWithoutVerdict();

private:
    // A fresh folder for each test, set as the current folder in init.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_previous;
};

void TestCameraDetector::init()
{
    m_previous = QDir::currentPath();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(QDir::setCurrent(m_folder->path()));
}

void TestCameraDetector::cleanup()
{
    // The previous folder is made current again before the temporary one is removed, so the
    // process never sits in a deleted folder.
    QDir::setCurrent(m_previous);
    m_folder.reset();
}

void TestCameraDetector::oneTemplateOpensEdgesAndKeepsSensitivityElsewhere_data()
{
    QTest::addColumn<bool>("onEdge");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("alarm");

    QTest::newRow("edge, far off") << true << 0 << false;
    QTest::newRow("flat, +25") << false << 25 << false;
    // Sensitivity 25 lets a flat pixel move by up to 25 either way; 26 alarms.
    QTest::newRow("flat, +26") << false << 26 << true;
    QTest::newRow("flat, -25") << false << -25 << false;
    QTest::newRow("flat, -26") << false << -26 << true;
}

void TestCameraDetector::oneTemplateOpensEdgesAndKeepsSensitivityElsewhere()
{
    QFETCH(bool, onEdge);
    QFETCH(int, delta);
    QFETCH(bool, alarm);

    const cv::Mat learned = with(flat(100), cv::Rect(20, 12, 20, 20), 160);
    cv::Mat edges;
    // Canny finds a pixel on the raised square's border, where one template's envelope is opened
    // wide enough that even 255 - value does not alarm.
    cv::Canny(learned, edges, 100, 150, 3, false);
    std::vector<cv::Point> edgePixels;
    cv::findNonZero(edges, edgePixels);
    QVERIFY(!edgePixels.empty());

    Camera camera;
    camera.p.amplify = 0;
    camera.add(0, kWhole, DefectFunction); // sensitivity 25
    camera.learn(0, {learned});
    camera.prepare();

    // (8, 40) lies in the flat 100 area, away from the square.
    const cv::Point at = onEdge ? edgePixels.front() : cv::Point(8, 40);
    cv::Mat frame = learned.clone();
    const int learnedValue = frame.at<uchar>(at);
    frame.at<uchar>(at) = uchar(onEdge ? 255 - learnedValue : learnedValue + delta);
    camera.judge(frame);
    QCOMPARE(camera.alarmAt(at.x, at.y), uchar(alarm ? 255 : 0));
    // Exactly the one changed pixel may alarm, and nothing else.
    QCOMPARE(cv::countNonZero(camera.detector.alarmMap()), alarm ? 1 : 0);
}

void TestCameraDetector::severalTemplatesSpanTheirRange()
{
    Camera camera;
    camera.p.amplify = 0;
    camera.add(0, kWhole, DefectFunction);
    std::vector<cv::Mat> learned {flat(100), flat(110), flat(120)};
    const int spread[] = {10, 50, 240};
    for (int i = 0; i < 3; ++i)
        learned[i].at<uchar>(10, 10) = uchar(spread[i]);
    camera.learn(0, learned);
    camera.prepare();

    // Model coordinates start at the region's corner (3, 3).
    const DefectModel &model = camera.detector.defectModel(0, 0);
    // Model (7, 7) is frame (10, 10), where the templates hold 10, 50 and 240: low is 10 - 25
    // clamped to 0, and high is 240 + 25 clamped to 255.
    QCOMPARE(model.low().at<uchar>(7, 7), uchar(0)); // 10 - 25 clamped
    QCOMPARE(model.high().at<uchar>(7, 7), uchar(255)); // 240 + 25 clamped
    // Elsewhere the templates hold 100, 110 and 120, so the envelope is 100 - 25 = 75 to 120 + 25
    // = 145.
    QCOMPARE(model.low().at<uchar>(20, 20), uchar(75));
    QCOMPARE(model.high().at<uchar>(20, 20), uchar(145));

    // 145 is the top of the envelope and 0 lies in the widened (10, 10) range, so nothing alarms.
    QVERIFY(camera.judge(with(flat(145), cv::Rect(10, 10, 1, 1), 0)));
    QVERIFY(!camera.judge(with(flat(75), cv::Rect(30, 30, 2, 2), 74)));
    QCOMPARE(camera.detector.regionResult(0, 0), 1); // contour area of a 2 x 2 blob
    QCOMPARE(camera.detector.regionOk(0, 0), false);
}

void TestCameraDetector::amplifiedDeviationWidensTheEnvelope()
{
    Camera camera;
    camera.p.amplify = 2;
    const int k = camera.add(0, kWhole, DefectFunction);
    camera.regions.setSensitivity(0, k, 10);
    camera.learn(0, {flat(100), flat(140)});
    camera.prepare();

    // mean 120; deviation sqrt((20^2 + 20^2)) / 2 = 14.14; u = max(2 x 14.14, 10) = 28.28.
    const DefectModel &model = camera.detector.defectModel(0, 0);
    // 120 + 28.28 = 148.28 is stored as 148, and 120 - 28.28 = 91.72 as 91, so both bounds are
    // rounded down.
    QCOMPARE(model.high().at<uchar>(5, 5), uchar(148));
    QCOMPARE(model.low().at<uchar>(5, 5), uchar(91));
}

void TestCameraDetector::bestTemplateDecides_data()
{
    QTest::addColumn<cv::Mat>("frame");
    QTest::addColumn<cv::Rect>("alarmed");

    const cv::Rect p(10, 10, 5, 5), q(40, 20, 5, 5), extra(30, 35, 3, 3);
    // Template 0 has p raised, template 1 q. The frame differs from template 0 only at extra,
    // from template 1 at p, q and extra: template 0 decides.
    QTest::newRow("fewest differing pixels") << with(with(flat(100), p, 200), extra, 200) << extra;
    // Both templates differ in 25 pixels from a flat frame: the lower slot decides.
    QTest::newRow("tie goes to the lower slot") << flat(100) << p;
}

void TestCameraDetector::bestTemplateDecides()
{
    QFETCH(cv::Mat, frame);
    QFETCH(cv::Rect, alarmed);

    Camera camera;
    camera.p.amplify = 4;
    camera.add(0, kWhole, DefectFunction);
    camera.learn(0,
                 {with(flat(100), cv::Rect(10, 10, 5, 5), 200),
                  with(flat(100), cv::Rect(40, 20, 5, 5), 200)});
    camera.prepare();
    // Two templates with amplify 4 put the model in best-template mode, where one template alone
    // decides each judgement.
    QCOMPARE(camera.detector.defectModel(0, 0).mode(), DefectModel::BestTemplateMode);

    QVERIFY(!camera.judge(frame));
    // Only the pixels of the alarmed rect may be 255 in the alarm map.
    const cv::Mat expected = with(flat(0), alarmed, 255);
    QCOMPARE(cv::norm(camera.detector.alarmMap(), expected, cv::NORM_INF), 0.0);
    // A frame equal to one of the templates matches it exactly and passes.
    QVERIFY(camera.judge(camera.templates[0].slot(1)));
}

void TestCameraDetector::spotBandOrdersItsBytes_data()
{
    QTest::addColumn<int>("minWH");
    // The low byte and the high byte hold the two band ends, and both orders must give the same
    // band.
    QTest::newRow("min 50, max 200") << (50 | (200 << 8));
    QTest::newRow("min 200, max 50") << (200 | (50 << 8));
}

void TestCameraDetector::spotBandOrdersItsBytes()
{
    QFETCH(int, minWH);
    Camera camera;
    const int k = camera.add(0, kWhole, SpotFunction);
    camera.regions.setMinWH(0, k, minWH & 0xFF, 0);
    camera.regions.setMinWH(0, k, minWH >> 8, 1);
    camera.regions.setSensitivity(0, k, 0);
    camera.prepare();

    cv::Mat frame = with(flat(0), cv::Rect(10, 10, 11, 11), 120);
    frame = with(frame, cv::Rect(30, 10, 11, 11), 30);
    frame = with(frame, cv::Rect(10, 30, 11, 11), 220);
    frame = with(frame, cv::Rect(40, 30, 3, 3), 50); // both ends belong to the band
    frame = with(frame, cv::Rect(50, 30, 3, 3), 200);
    QVERIFY(camera.judge(frame));
    // The 11 x 11 blob at 120 counts 10 x 10 = 100, and the 3 x 3 blobs at 50 and 200 count 2 x 2
    // = 4 each. The blobs at 30 and 220 fall outside the band, which leaves three boxes.
    QCOMPARE(camera.detector.regionResult(0, 0), 100 + 4 + 4);
    const std::vector<AlarmBox> &boxes = camera.detector.alarmRects(0, 0);
    QCOMPARE(int(boxes.size()), 3);
    // The box of the 11 x 11 blob placed at (10, 10).
    QVERIFY(std::find(boxes.begin(), boxes.end(), AlarmBox {10, 10, 21, 21}) != boxes.end());
}

void TestCameraDetector::spotPresenceNeedsTheMinimumArea_data()
{
    QTest::addColumn<QVector<QRect>>("blobs");
    QTest::addColumn<int>("area");

    // A blob of w x h pixels has the contour area (w - 1) x (h - 1).
    QTest::newRow("80") << QVector<QRect> {QRect(5, 5, 9, 11)} << 80;
    // A 9 x 11 blob gives 8 x 10 = 80. Blobs of 8 x 10 and 5 x 5 give 7 x 9 + 4 x 4 = 63 + 16 =
    // 79, so the areas add up.
    QTest::newRow("79") << QVector<QRect> {QRect(5, 5, 8, 10), QRect(30, 30, 5, 5)} << 79;
}

void TestCameraDetector::spotPresenceNeedsTheMinimumArea()
{
    QFETCH(QVector<QRect>, blobs);
    QFETCH(int, area);

    Camera camera;
    const int k = camera.add(0, kWhole, SpotFunction);
    camera.regions.setMinWH(0, k, 200, 0);
    camera.regions.setMinWH(0, k, 255, 1);
    camera.regions.setSensitivity(0, k, 80); // Min Area
    camera.regions.setArea(0, k, 500); // Max Area
    camera.prepare();

    cv::Mat frame = flat(0);
    for (const QRect &blob : blobs)
        frame = with(frame, cv::Rect(blob.x(), blob.y(), blob.width(), blob.height()), 255);
    // The region passes only from the minimum area of 80 upwards.
    QCOMPARE(camera.judge(frame), area >= 80);
    QCOMPARE(camera.detector.regionResult(0, 0), area);
    QCOMPARE(camera.detector.imageOk(), area >= 80);

    // A maximum one below the measured area makes the same frame fail.
    camera.regions.setArea(0, k, area - 1); // above Max Area
    QVERIFY(!camera.judge(frame));
}

void TestCameraDetector::whiteNumberCountsAtMost99Blobs_data()
{
    QTest::addColumn<int>("limit");
    QTest::newRow("limit 100") << 100;
    QTest::newRow("limit 99") << 99;
    QTest::newRow("limit 98") << 98;
}

void TestCameraDetector::whiteNumberCountsAtMost99Blobs()
{
    QFETCH(int, limit);
    Camera camera;
    const int k = camera.add(0, kWhole, WhiteNumberFunction);
    camera.regions.setMinWH(0, k, 1);
    camera.regions.setArea(0, k, limit);
    camera.prepare();

    cv::Mat frame = flat(0);
    for (int i = 0; i < 120; ++i)
        frame = with(frame, cv::Rect(4 + 4 * (i % 14), 4 + 4 * (i / 14), 2, 2), 255);
    // The count stops at 99 blobs, so limits of 99 and 100 pass and 98 fails.
    QCOMPARE(camera.judge(frame), limit >= 99);
    QCOMPARE(camera.detector.regionResult(0, 0), 99);
    QCOMPARE(int(camera.detector.alarmRects(0, 0).size()), 99);
}

void TestCameraDetector::blackAndWhiteAreas_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("grey");
    QTest::addColumn<int>("result");

    // A 11 x 11 blob (area 100) of the given grey on 128; limits 60 and 190, alarm area 99.
    QTest::newRow("black, dark blob") << int(BlackAreaFunction) << 60 << 100;
    QTest::newRow("black, blob above the limit") << int(BlackAreaFunction) << 61 << 0;
    QTest::newRow("white, bright blob") << int(WhiteAreaFunction) << 190 << 100;
    QTest::newRow("white, blob below the limit") << int(WhiteAreaFunction) << 189 << 0;
}

void TestCameraDetector::blackAndWhiteAreas()
{
    QFETCH(int, function);
    QFETCH(int, grey);
    QFETCH(int, result);

    Camera camera;
    const int k = camera.add(0, kWhole, function);
    // Black areas count pixels at or below 60, and white areas count pixels at or above 190, as
    // the rows at 60/61 and 190/189 show.
    camera.regions.setSensitivity(0, k, function == BlackAreaFunction ? 60 : 190);
    camera.regions.setArea(0, k, 99);
    camera.prepare();
    // An area of 100 is over the alarm area of 99 and fails, while 0 passes.
    QCOMPARE(camera.judge(with(flat(128), cv::Rect(20, 20, 11, 11), grey)), result <= 99);
    QCOMPARE(camera.detector.regionResult(0, 0), result);
}

void TestCameraDetector::defectVerdictFollowsTheNgImageSetting_data()
{
    QTest::addColumn<bool>("ngImage");
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<int>("alarmArea");
    QTest::addColumn<bool>("ok");

    // The frame differs from the template in an 11 x 11 blob: total alarm area 100.
    QTest::newRow("area below the limit") << false << false << 150 << true;
    QTest::newRow("area above the limit") << false << false << 50 << false;
    // When the template is taken as an NG image, the verdict is inverted: an area under the limit
    // fails and one over it passes.
    QTest::newRow("ng image, area below the limit") << true << false << 150 << false;
    QTest::newRow("ng image, area above the limit") << true << false << 50 << true;
    // With all parameters shown, the region's own area of 150 is the limit instead of p.alarmArea,
    // and its minWH sets the opening.
    QTest::newRow("region's own limit 150") << false << true << 50 << true;
}

void TestCameraDetector::defectVerdictFollowsTheNgImageSetting()
{
    QFETCH(bool, ngImage);
    QFETCH(bool, showAll);
    QFETCH(int, alarmArea);
    QFETCH(bool, ok);

    Camera camera;
    camera.p.templateIsNgImage = ngImage;
    camera.p.showAllAlgorithmParameters = showAll;
    camera.p.alarmArea = alarmArea;
    const int k = camera.add(0, kWhole, DefectFunction);
    camera.regions.setArea(0, k, 150);
    camera.regions.setMinWH(0, k, 3); // opening size while all parameters are shown
    camera.learn(0, {flat(100)});
    camera.prepare();
    QCOMPARE(camera.judge(with(flat(100), cv::Rect(20, 20, 11, 11), 200)), ok);
    QCOMPARE(camera.detector.regionResult(0, 0), showAll ? 98 : 100); // corners opened away
}

void TestCameraDetector::regionEdgesFilterLikeCleanSurroundings_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<cv::Rect>("blob");
    QTest::addColumn<bool>("alarms");

    // A line thinner than the filter is noise wherever a region's edge lies; a blob the filter
    // keeps counts only with its part inside the region.
    const cv::Rect line(10, 20, 40, 3);
    // Filter size 5 removes a 3-pixel line whether it lies inside the region or along any of its
    // edges.
    QTest::newRow("3-pixel line inside") << kWhole << line << false;
    QTest::newRow("3-pixel line along the top edge")
            << QRect(QPoint(3, 20), QPoint(60, 44)) << line << false;
    QTest::newRow("3-pixel line along the bottom edge")
            << QRect(QPoint(3, 3), QPoint(60, 22)) << line << false;
    QTest::newRow("3-pixel line along the left edge")
            << QRect(QPoint(20, 3), QPoint(60, 44)) << cv::Rect(20, 5, 3, 35) << false;
    QTest::newRow("blob cut by the top edge")
            << QRect(QPoint(3, 18), QPoint(60, 44)) << cv::Rect(20, 14, 11, 11) << true;
}

void TestCameraDetector::regionEdgesFilterLikeCleanSurroundings()
{
    QFETCH(QRect, region);
    QFETCH(cv::Rect, blob);
    QFETCH(bool, alarms);

    Camera camera;
    camera.p.filterSize = 5;
    const int edged = camera.add(0, region, DefectFunction);
    const int wide = camera.add(0, kWhole, DefectFunction);
    // Both regions get the same sensitivity, so their results differ only through where the
    // region's edge lies.
    for (int k : {edged, wide})
        camera.regions.setSensitivity(0, k, 25);
    camera.learn(0, {flat(100)});
    camera.prepare();

    camera.judge(with(flat(100), blob, 200));
    const int atEdge = camera.detector.regionResult(0, edged);
    // The same pixels, with the surroundings the region's edge stands for: nothing else set.
    const cv::Rect inside =
            blob & cv::Rect(region.x(), region.y(), region.width(), region.height());
    camera.judge(with(flat(100), inside, 200));
    // The region cut by its edge must count the same as the wide region does with only that inside
    // part painted.
    QCOMPARE(atEdge, camera.detector.regionResult(0, wide));
    QCOMPARE(atEdge > 0, alarms);
}

void TestCameraDetector::similarityScore_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("score");
    QTest::newRow("same") << 0 << 100;
    QTest::newRow("inverted") << 1 << 0;
    // No spread in the frame nor in the flat template: r is 1 for that template.
    QTest::newRow("flat frame") << 2 << 100;
}

void TestCameraDetector::similarityScore()
{
    QFETCH(int, kind);
    QFETCH(int, score);

    cv::Mat learned(kHeight, kWidth, CV_8UC1);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            learned.at<uchar>(y, x) = uchar(2 * x + y);
    Camera camera;
    camera.add(0, kWhole, SimilarityFunction); // minimum score 80
    camera.learn(0, {flat(50), learned});
    camera.prepare();

    // The ramp matches its own template for 100, the inverted ramp scores 0, and a flat frame
    // scores 100 against the flat template.
    const cv::Mat frames[] = {learned, 255 - learned, flat(90)};
    QCOMPARE(camera.judge(frames[kind]), score >= 80);
    QCOMPARE(camera.detector.regionResult(0, 0), score);
    // Similarity regions leave the alarm map empty whatever they score.
    QCOMPARE(cv::countNonZero(camera.detector.alarmMap()), 0);
}

void TestCameraDetector::temperatureRegions_data()
{
    QTest::addColumn<int>("cameraType");
    QTest::addColumn<bool>("thermal"); // a thermal camera answers
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("compensation");
    QTest::addColumn<int>("lowT");
    QTest::addColumn<int>("highT");
    QTest::addColumn<bool>("noStop");
    QTest::addColumn<int>("measured");
    QTest::addColumn<bool>("regionOk");
    QTest::addColumn<bool>("resultOk");

    QTest::newRow("120 within 80..120")
            << 2 << true << 120.7 << 0 << 80 << 120 << false << 120 << true << true;
    QTest::newRow("121 above") << 2 << true << 121.0 << 0 << 80 << 120 << false << 121 << false
                               << false;
    // Limits given as 150 and 100 still make the range 100..150.
    QTest::newRow("limits taken in order")
            << 2 << true << 120.0 << 0 << 150 << 100 << false << 120 << true << true;
    // A reading below the range fails the region, but with no stop the detection result stays OK.
    QTest::newRow("too cold, alarm without stop")
            << 2 << true << 79.0 << 0 << 80 << 120 << true << 79 << false << true;
    QTest::newRow("thermal camera keeps its compensation")
            << 2 << true << 100.0 << 50 << 80 << 120 << false << 100 << true << true;
    QTest::newRow("simulated camera reads its compensation")
            << 0 << false << 0.0 << 90 << 80 << 120 << false << 90 << true << true;
    // Here the reading of 40 and the compensation of 90 add up to 130, which is over 120.
    QTest::newRow("simulated camera adds the compensation")
            << 0 << true << 40.0 << 90 << 80 << 120 << false << 130 << false << false;
    // With no source and this camera type, the measurement is 0, which fails the range.
    QTest::newRow("no thermal camera, no compensation")
            << 1 << false << 0.0 << 0 << 80 << 120 << false << 0 << false << false;
}

void TestCameraDetector::temperatureRegions()
{
    QFETCH(int, cameraType);
    QFETCH(bool, thermal);
    QFETCH(double, value);
    QFETCH(int, compensation);
    QFETCH(int, lowT);
    QFETCH(int, highT);
    QFETCH(bool, noStop);
    QFETCH(int, measured);
    QFETCH(bool, regionOk);
    QFETCH(bool, resultOk);

    Camera camera(cameraType);
    camera.p.temperatureAlarmNoStop = noStop;
    FixedTemperature source;
    source.answer = {{"value", value}, {"point_x", 0.5}, {"point_y", 0.25}};
    if (thermal)
        camera.detector.setTemperatureSource(&source);
    // A white-area region that passes on a black frame, so imageOk only reflects the regions that
    // are not temperature regions.
    camera.add(0, kWhole, WhiteAreaFunction);
    const int k = camera.add(0, QRect(10, 10, 20, 20), TemperatureFunction);
    camera.regions.setMinWH(0, k, compensation, 1);
    camera.regions.setSensitivity(0, k, lowT, 0);
    camera.regions.setArea(0, k, highT, 0);
    camera.prepare();

    QCOMPARE(camera.judge(flat(0)), resultOk);
    QCOMPARE(camera.detector.regionResult(0, k), measured);
    QCOMPARE(camera.detector.regionOk(0, k), regionOk);
    QCOMPARE(camera.detector.temperatureOk(), regionOk);
    QVERIFY(camera.detector.imageOk());
    // Without a source, no hotspot is set and (-1, -1) is reported.
    QCOMPARE(camera.detector.hotspot(0, k), thermal ? QPoint(32, 12) : QPoint(-1, -1));
    if (thermal)
        QCOMPARE(source.requests, (QList<QJsonObject> {{{"detect", 0}, {"funcNO", 1}}}));
    const DetectionReport &report = camera.detector.lastReport();
    QCOMPARE(report.temperatures, QVector<int> {measured});
    QCOMPARE(report.numbers.at(k), (QVector<int> {9, measured, lowT, highT, 90}));
}

void TestCameraDetector::ignoredPixelsNeverAlarm()
{
    // The ignore mask file is written before prepare, which reads it through loadIgnoreMasks.
    QVERIFY(ImageFiles::write(DataFolders::ignoreMaskFile(0, 0),
                              with(flat(0), cv::Rect(20, 20, 4, 4), 1)));
    Camera camera;
    camera.p.ignoreAreaEnabled = 1;
    camera.add(0, kWhole, DefectFunction);
    const int black = camera.add(0, QRect(15, 15, 20, 20), BlackAreaFunction);
    camera.regions.setArea(0, black, 1000);
    camera.add(0, QRect(40, 5, 10, 10), IgnoreAreaFunction);
    camera.learn(0, {flat(100)});
    camera.prepare();

    // Dark spots inside the ignore mask, inside the ignore region and elsewhere.
    cv::Mat frame = with(flat(100), cv::Rect(20, 20, 4, 4), 0);
    frame = with(frame, cv::Rect(42, 7, 4, 4), 0);
    frame = with(frame, cv::Rect(8, 30, 4, 4), 0);
    // The dark spot outside both ignore areas still alarms, and the alarm area of 0 makes any
    // alarm NG.
    QVERIFY(!camera.judge(frame));
    QCOMPARE(camera.alarmAt(21, 21), uchar(0));
    QCOMPARE(camera.alarmAt(43, 8), uchar(0));
    QCOMPARE(camera.alarmAt(9, 31), uchar(255));
    // Only the 4 x 4 spot at (8, 30) alarms, which is 16 pixels.
    QCOMPARE(cv::countNonZero(camera.detector.alarmMap()), 16);
    // The black-area region's dark pixels all lie in the ignore mask, so it measures 0.
    QCOMPARE(camera.detector.regionResult(0, black), 0);
    // The defect region reports the contour area of the 4 x 4 spot: 3 x 3 = 9.
    QCOMPARE(camera.detector.regionResult(0, 0), 9);
}

void TestCameraDetector::regionsThatCannotRunAreRecorded()
{
    Camera camera;
    camera.add(0, kWhole, BlackAreaFunction);
    camera.regions.addRegion(0, std::make_unique<Circle>(QRect(10, 10, 1, 1))); // r = 0
    camera.add(0, QRect(70, 10, 5, 5), BlackAreaFunction); // beyond the 64-pixel frame
    camera.add(1, kWhole, BlackAreaFunction);
    camera.prepare(0);
    // Only detection 0 gets its ignore masks loaded before being prepared.
    camera.detector.prepareDetection(1); // detection 1 has no ignore mask loaded

    QSignalSpy lines(&camera.detector, &CameraDetector::sigRecordLine);
    QSignalSpy judged(&camera.detector, &CameraDetector::sigDetectionJudged);
    QVERIFY(!camera.judge(flat(200)));
    // The r = 0 circle and the region beyond the frame each give one record line, and judging
    // still runs.
    QCOMPARE(lines.count(), 2);
    QCOMPARE(lines.at(0).at(0).toString(), QString("REG RUN ERROR = 0, 0, 255"));
    QCOMPARE(lines.at(1).at(0).toString(), QString("REG RUN ERROR = 0, 0, 253"));
    // The black-area region runs and passes on flat 200, yet judge returns false because some
    // regions could not run.
    QVERIFY(camera.detector.imageOk()); // the region that ran passed
    QCOMPARE(judged.count(), 1);
    // Only the region that ran has a report entry.
    QCOMPARE(judged.at(0).at(0).value<DetectionReport>().entries.size(), 1);

    QVERIFY(!camera.judge(flat(200), 1));
    // Detection 1's failure is reported with 1 in the second field.
    QCOMPARE(lines.last().at(0).toString(), QString("REG RUN ERROR = 0, 1, 254"));
}

void TestCameraDetector::reportEntries()
{
    Camera camera;
    camera.p.spotAlgorithmEnabled = 1;
    camera.p.alarmArea = 50;
    const int defect = camera.add(0, kWhole, DefectFunction); // 1, 25, 50
    const int spot = camera.add(0, kWhole, SpotFunction); // 12800, 80, 500
    const int white = camera.add(0, kWhole, WhiteAreaFunction); // 200, 100
    camera.add(0, kWhole, PositionFunction);
    camera.learn(0, {flat(100)});
    camera.prepare();

    QVERIFY(!camera.judge(with(flat(100), cv::Rect(20, 20, 11, 11), 30)));
    const DetectionReport &report = camera.detector.lastReport();
    QCOMPARE(report.key, QString("0;0"));
    // The position region is left out of the entries, and its region result stays 0.
    QCOMPARE(report.entries.size(), 3); // the position region is not judged
    QCOMPARE(report.entries[defect].key, QString("0;0;0"));
    QCOMPARE(report.entries[defect].values, (std::array<int, 7> {0, 0, 100, 25, 50, 1, 0}));
    QCOMPARE(report.entries[spot].values, (std::array<int, 7> {1, 1, 100, 80, 500, -1, 0}));
    QCOMPARE(report.entries[white].values, (std::array<int, 7> {2, 5, 0, 0, 100, -1, 0}));
    QCOMPARE(report.numbers[defect], (QVector<int> {0, 100, 25, 50, 1}));
    QCOMPARE(report.numbers[spot], (QVector<int> {1, 100, 80, 500, 0, 50}));
    QVERIFY(report.numbers[white].isEmpty());
    // One flag per judged region, in the order the regions were added.
    QCOMPARE(report.regionFlags, (QVector<int> {0, 1, 1}));
    QVERIFY(report.hasResultRow());
    QCOMPARE(camera.detector.regionResult(0, 3), 0);
}

void TestCameraDetector::brightnessIsMatchedToTheTemplates()
{
    cv::Mat learned(kHeight, kWidth, CV_8UC1);
    cv::randu(learned, 60, 200);
    const cv::Mat darker = learned / 2;
    for (bool match : {false, true}) {
        Camera camera;
        camera.p.matchTemplateBrightness = match;
        // An alarm area this large keeps the verdict out of the way, so only the alarm map is
        // compared.
        camera.p.alarmArea = 1000000;
        camera.add(0, kWhole, DefectFunction);
        camera.learn(0, {learned, learned});
        camera.prepare();
        // The norm kept for brightness matching is the L2 norm of the learned template.
        QCOMPARE(camera.detector.brightnessNorm(0), cv::norm(learned, cv::NORM_L2));
        camera.judge(darker);
        // A frame at half brightness alarms unless brightness matching is on, in which case
        // nothing alarms.
        QCOMPARE(cv::countNonZero(camera.detector.alarmMap()) == 0, match);
    }
}

void TestCameraDetector::disabledCameraPasses()
{
    Camera camera;
    camera.p.cameraEnabled[0] = 0;
    camera.add(0, kWhole, DefectFunction);
    camera.learn(0, {flat(100)});
    camera.prepare();
    QSignalSpy judged(&camera.detector, &CameraDetector::sigDetectionJudged);
    QVERIFY(camera.judge(flat(0)));
    // A disabled camera passes without emitting sigDetectionJudged.
    QCOMPARE(judged.count(), 0);
    camera.p.cameraEnabled[0] = 1;
    // The detector reads p through its pointer, so enabling the camera takes effect at the next
    // judge without preparing again.
    QVERIFY(!camera.judge(flat(0)));
}

void TestCameraDetector::colourFramesAreConverted_data()
{
    QTest::addColumn<cv::Vec4b>("pixel"); // bytes 0..3
    QTest::addColumn<int>("luma");
    QTest::addColumn<int>("hue");

    QTest::newRow("white") << cv::Vec4b(255, 255, 255, 0) << 254 << 0;
    QTest::newRow("byte 0 weighs 0.299") << cv::Vec4b(200, 0, 0, 0) << 59 << 0;
    QTest::newRow("T0[3] + T2[1] = 1034") << cv::Vec4b(3, 0, 1, 0) << 1 << 240;
    QTest::newRow("byte 0 highest") << cv::Vec4b(200, 100, 0, 0) << 118 << 21;
    QTest::newRow("byte 0 highest, byte 1 below byte 2") << cv::Vec4b(200, 0, 100, 0) << 71 << 233;
    QTest::newRow("byte 1 highest") << cv::Vec4b(0, 200, 100, 0) << 128 << 106;
    QTest::newRow("byte 2 highest") << cv::Vec4b(100, 0, 200, 0) << 52 << 191;
}

void TestCameraDetector::colourFramesAreConverted()
{
    QFETCH(cv::Vec4b, pixel);
    QFETCH(int, luma);
    QFETCH(int, hue);

    // All six pixels are equal, so checking row 1, column 2 stands for the whole converted image.
    const cv::Mat frame(2, 3, CV_8UC4, cv::Scalar(pixel[0], pixel[1], pixel[2], pixel[3]));
    QCOMPARE(int(GreyImage::colourToLuma(frame).at<uchar>(1, 2)), luma);
    QCOMPARE(int(GreyImage::colourToHue(frame).at<uchar>(1, 2)), hue);

    // The detector judges the converted frame: a white area from the luma.
    Camera camera;
    camera.p.grayChannel = 1;
    // A second detector over the same regions and templates, built after grayChannel is set,
    // judges the colour frame.
    CameraDetector lumaDetector(camera.regions, camera.templates, VisibleCamera, &camera.p);
    const int k = camera.add(0, kWhole, WhiteAreaFunction);
    // A threshold equal to the luma makes every pixel of the uniform frame count as white.
    camera.regions.setSensitivity(0, k, luma);
    camera.regions.setArea(0, k, 10000);
    camera.prepare();
    lumaDetector.prepareDetection(0);
    lumaDetector.setFrame(
            0, cv::Mat(kHeight, kWidth, CV_8UC4, cv::Scalar(pixel[0], pixel[1], pixel[2], 0)));
    lumaDetector.judgeDetection(0);
    // The whole of kWhole counts: a 58 x 42 region has contour area 57 x 41.
    QCOMPARE(lumaDetector.regionResult(0, k), 57 * 41);
}

void TestCameraDetector::previewCountsWithoutVerdict()
{
    Camera camera;
    const int k = camera.add(0, kWhole, WhiteNumberFunction);
    camera.regions.setMinWH(0, k, 1);
    camera.regions.setArea(0, k, 10);
    const int defect = camera.add(0, kWhole, DefectFunction);
    camera.learn(0, {flat(0)});
    camera.prepare();

    cv::Mat frame = flat(0);
    for (int i = 0; i < 120; ++i)
        frame = with(frame, cv::Rect(4 + 4 * (i % 14), 4 + 4 * (i / 14), 2, 2), 255);
    // The preview looks at the grabbed frame, judging at the corrected one.
    camera.detector.setFrame(0, frame);
    // judgeDetection uses the corrected flat frame, while previewRegion uses the one given to
    // setFrame.
    camera.detector.setCorrectedFrame(0, flat(0));
    QVERIFY(camera.detector.judgeDetection(0));
    // Judging the blank corrected frame finds no blobs.
    QCOMPARE(camera.detector.regionResult(0, k), 0);
    QVERIFY(camera.detector.previewRegion(0, k));
    // The preview counts all 120 blobs of the grabbed frame, not stopping at 99.
    QCOMPARE(camera.detector.regionResult(0, k), 120);
    // The overlay marks 120 blobs of 4 pixels each: 480 pixels.
    QCOMPARE(cv::countNonZero(camera.detector.previewOverlay()), 480);
    QVERIFY(camera.detector.alarmRects(0, k).empty());
    QCOMPARE(cv::countNonZero(camera.detector.alarmMap()), 0);

    // A defect region gets no preview count; the call returns false and clears the overlay.
    QVERIFY(!camera.detector.previewRegion(0, defect)); // repaint only
    QCOMPARE(cv::countNonZero(camera.detector.previewOverlay()), 0);
    // Index 7 names no region, so previewRegion returns false.
    QVERIFY(!camera.detector.previewRegion(0, 7));
}

QTEST_MAIN(TestCameraDetector)
#include "tst_cameradetector.moc"
