/*
 * Checks that judging several camera cores at once with CameraCore::judgeAtOnce leaves the same
 * verdicts, region results, alarm boxes and corrected frames as evaluating each core in turn. The
 * data set comes from the MOULDGEN program, which initTestCase runs into a temporary data folder.
 * Each test first loads the system parameters into m_parameters, adjusts them, then calls
 * openCameras, which rebuilds one StillCamera, CameraChannel and CameraCore per camera;
 * StillCamera returns whatever picture the test assigned to its still member. Two further tests
 * cover a frame the fast angle correction cannot align, and whether CameraAlignment touches pixels
 * outside the judged regions.
 */
#include "base/database.h"
#include "camera/camerachannel.h"
#include "camera/replay/replaycamera.h"
#include "camera/replay/replayfolder.h"
#include "cycle/cameraalignment.h"
#include "cycle/cameracore.h"
#include "params/parametermanager.h"
#include "tests/params/datafolder.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// MOULDGEN is asked for this many cameras, and openCameras requires the replay enumeration to find
// exactly this many.
constexpr int kCameras = 4;

// A replay camera that shows the picture the test holds up to it.
class StillCamera : public ReplayCamera
{
public:
    using ReplayCamera::ReplayCamera;

    // Fails while no picture has been set. Cloning gives the caller its own pixels, so replacing
    // still for the next scene never alters a frame already grabbed.
    bool grabFrame(cv::Mat &destination) override
    {
        if (still.empty())
            return false;
        destination = still.clone();
        return true;
    }

    // The picture every grab returns; empty until the test assigns one.
    cv::Mat still;
};

// Everything a judgement leaves in a core, as text, and the frame it judged.
struct Judgement
{
    // A header line with the core's overall flags, then one line per region. Where frames may
    // differ, only the header is compared.
    QString text;
    // A deep copy, so the frame judged in turn stays intact when the same core judges again at
    // once.
    cv::Mat judgedFrame;
};

// The judged argument is what evaluate or judgeAtOnce returned for this core. Regions are counted
// from the core's regions for this detection, and each alarm box is written as
// left,top,right,bottom.
Judgement judgementOf(CameraCore &core, int detection, bool judged)
{
    CameraDetector &detector = core.detector();
    QStringList parts {QStringLiteral("judged %1 result %2 image %3 temperature %4")
                               .arg(judged)
                               .arg(core.resultOk())
                               .arg(core.imageOk())
                               .arg(core.temperatureOk())};
    for (int k = 0; k < core.regions().regionCount(detection); ++k) {
        QStringList boxes;
        for (const AlarmBox &box : detector.alarmRects(detection, k))
            boxes << QStringLiteral("%1,%2,%3,%4")
                             .arg(box.left)
                             .arg(box.top)
                             .arg(box.right)
                             .arg(box.bottom);
        parts << QStringLiteral("region %1 ok %2 result %3 boxes %4")
                         .arg(k)
                         .arg(detector.regionOk(detection, k))
                         .arg(detector.regionResult(detection, k))
                         .arg(boxes.join(' '));
    }
    // Cloned because the detector's corrected frame is read again after the next judgement on the
    // same core.
    return {parts.join('\n'), detector.correctedFrame(detection).clone()};
}

// Equal only with the same size and type and no element differing. NORM_INF is the largest
// absolute difference, so 0 means every byte matches; two empty matrices count as equal without
// calling norm.
bool sameBytes(const cv::Mat &a, const cv::Mat &b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return false;
    return a.empty() || cv::norm(a, b, cv::NORM_INF) == 0;
}

} // namespace

// Cameras judged at once on worker threads against the same cameras judged one after another:
// mouldgen's demo set with four cameras, every scene and fault.
class TestCameraJudging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void judgingAtOnceEqualsJudgingInTurn_data();
    void judgingAtOnceEqualsJudgingInTurn();
    void aFrameThatCannotBeAlignedIsRecorded();
    void onlyTheRegionsAreAlignedWhenNothingElseLooks_data();
    void onlyTheRegionsAreAlignedWhenNothingElseLooks();

private:
    void openCameras();

    // Holds the data folder for the whole test case; it is reset only after the cores and channels
    // are gone.
    std::unique_ptr<DataFolder> m_folder;
    SystemParameters m_parameters;
    // Pointers into cameras owned by m_channels. They are valid only until the next openCameras
    // clears the channels.
    QList<StillCamera *> m_cameras;
    std::vector<std::unique_ptr<CameraChannel>> m_channels;
    std::vector<std::unique_ptr<CameraCore>> m_cores;
};

void TestCameraJudging::initTestCase()
{
    m_folder = std::make_unique<DataFolder>();
    QVERIFY(m_folder->isValid());
    QProcess mouldgen;
    // A run that does not finish within two minutes or exits non-zero fails the whole case.
    mouldgen.start(QStringLiteral(MOULDGEN),
                   {"--cameras", QString::number(kCameras), "--regions", m_folder->path()});
    QVERIFY(mouldgen.waitForFinished(120000));
    QCOMPARE(mouldgen.exitCode(), 0);
}

void TestCameraJudging::cleanupTestCase()
{
    // Cores go before channels because each core was built with a pointer to its channel.
    m_cores.clear();
    m_channels.clear();
    m_folder.reset();
}

// One core for each of the demo's cameras, prepared with m_parameters.
void TestCameraJudging::openCameras()
{
    m_cores.clear();
    m_channels.clear();
    m_cameras.clear();
    ReplayCamera prototype;
    const QList<CameraDescriptor> found = prototype.enumerate();
    // A failing QCOMPARE or QVERIFY here returns only from openCameras, so every caller checks
    // currentTestFailed afterwards.
    QCOMPARE(found.size(), kCameras);
    for (int c = 0; c < kCameras; ++c) {
        auto camera = std::make_unique<StillCamera>(found.at(c));
        QVERIFY(camera->open());
        // The pointer is taken before the camera's ownership moves into the channel on the next
        // line.
        m_cameras << camera.get();
        m_channels.push_back(std::make_unique<CameraChannel>(c, std::move(camera), m_parameters));
        m_cores.push_back(std::make_unique<CameraCore>(c, m_channels.back().get(), m_parameters));
        m_cores.back()->loadDetections(Database::open(QStringLiteral("PARAM.db")));
    }
}

void TestCameraJudging::judgingAtOnceEqualsJudgingInTurn_data()
{
    // correction selects the parameter set; sameFrames says whether the corrected frames must
    // match byte for byte.
    QTest::addColumn<QString>("correction");
    QTest::addColumn<bool>("sameFrames");
    QTest::newRow("as stored") << "none" << true;
    QTest::newRow("motion correction") << "motion" << true;
    QTest::newRow("fast registration") << "fast" << true;
    // Feature matching searches randomised trees, so even two runs in turn may warp a frame a
    // hundredth of a pixel apart: only the verdicts are compared.
    QTest::newRow("feature registration") << "feature" << false;
}

void TestCameraJudging::judgingAtOnceEqualsJudgingInTurn()
{
    QFETCH(QString, correction);
    QFETCH(bool, sameFrames);
    ParameterManager::instance().loadSystemParameters(m_parameters);
    // For "motion", motionCorrection 0 switches motion correction on; -1 leaves it off. Angle
    // correction is on for "fast" and "feature", with registrationMethod 1 for "fast" and 0
    // otherwise. For example, "feature" gives -1, on, 0.
    m_parameters.motionCorrection = correction == "motion" ? 0 : -1;
    m_parameters.angleCorrectionEnabled = correction == "fast" || correction == "feature";
    m_parameters.registrationMethod = correction == "fast" ? 1 : 0;
    openCameras();
    if (QTest::currentTestFailed())
        return;

    QVector<CameraCore *> cores;
    for (const auto &core : m_cores)
        cores << core.get();
    int ok = 0, ng = 0;
    // The product scene is judged by detection 0, the empty mould by detection 1.
    for (const QString &scene : {QStringLiteral("product"), QStringLiteral("empty")}) {
        const int detection = scene == "product" ? 0 : 1;
        // Variant names come from camera 0's folder, and each camera's frames are then looked up
        // under the same names.
        const QStringList variants =
                QDir(ReplayFolder::deviceFolder(m_cameras[0]->serialNumber()) + "/" + scene)
                        .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(variants.size() >= 3);
        for (const QString &variant : variants) {
            // Each camera shows its own view of the scene.
            for (int c = 0; c < kCameras; ++c) {
                const QString frame = ReplayFolder::frames(ReplayFolder::deviceFolder(
                                                                   m_cameras[c]->serialNumber()),
                                                           scene, variant)
                                              .first();
                m_cameras[c]->still = cv::imread(frame.toStdString(), cv::IMREAD_GRAYSCALE);
                // Every core grabs once, so both the in-turn and the at-once judgement work on the
                // same frame.
                QVERIFY(m_cores[size_t(c)]->grabFrame());
            }
            QList<Judgement> inTurn;
            for (CameraCore *core : qAsConst(cores))
                inTurn << judgementOf(*core, detection, core->evaluate(detection));

            QList<QSignalSpy *> reports;
            // One flag per core, in the order of cores. Each core then has to emit
            // sigDetectionJudged exactly once when asked to publish.
            const QVector<bool> judged = CameraCore::judgeAtOnce(cores, detection);
            for (int c = 0; c < kCameras; ++c) {
                QSignalSpy published(cores[c], &CameraCore::sigDetectionJudged);
                cores[c]->publishJudgement();
                QCOMPARE(published.count(), 1);
                const Judgement atOnce = judgementOf(*cores[c], detection, judged[c]);
                const QByteArray where =
                        QStringLiteral("camera %1, %2 %3").arg(c).arg(scene, variant).toUtf8();
                // Byte-equal frames imply equal region lines, so the whole text is compared;
                // otherwise only the header line with the verdict flags is compared.
                if (sameFrames) {
                    QCOMPARE(atOnce.text, inTurn[c].text);
                    QVERIFY2(sameBytes(atOnce.judgedFrame, inTurn[c].judgedFrame),
                             where.constData());
                } else {
                    QVERIFY2(atOnce.text.section('\n', 0, 0) == inTurn[c].text.section('\n', 0, 0),
                             where.constData());
                }
                (cores[c]->resultOk() ? ok : ng) += 1;
            }
        }
    }
    // Both verdicts were compared, on every camera.
    QVERIFY(ok >= kCameras);
    // ok and ng are summed over every scene, variant and camera, so both asserts together prove
    // that both verdicts occurred.
    QVERIFY(ng >= kCameras);
}

// A covered lens under angle correction: judged as it came, NG, with a record line saying the
// frame was not aligned; an aligned frame leaves no such line.
void TestCameraJudging::aFrameThatCannotBeAlignedIsRecorded()
{
    // Fast registration is chosen so that the frame below is handled by angle correction.
    ParameterManager::instance().loadSystemParameters(m_parameters);
    m_parameters.angleCorrectionEnabled = 1;
    m_parameters.registrationMethod = 1;
    openCameras();
    if (QTest::currentTestFailed())
        return;
    CameraCore &core = *m_cores[1];
    QSignalSpy lines(&core, &CameraCore::sigRecordLine);

    // A uniform grey frame, giving the alignment nothing to match. evaluate still reports a
    // judgement, the result is NG, and exactly one record line is emitted.
    m_cameras[1]->still = cv::Mat(1024, 1280, CV_8UC1, cv::Scalar(128));
    QVERIFY(core.grabFrame());
    QVERIFY(core.evaluate(1));
    QVERIFY(!core.resultOk());
    QCOMPARE(lines.count(), 1);
    QCOMPARE(lines.first().first().toString(), QString("ALIGN FAIL = 1, 1"));

    // The same core with a good empty-mould frame must align, judge OK and emit no record line.
    lines.clear();
    const QString good =
            ReplayFolder::frames(ReplayFolder::deviceFolder(m_cameras[1]->serialNumber()), "empty",
                                 "good")
                    .first();
    m_cameras[1]->still = cv::imread(good.toStdString(), cv::IMREAD_GRAYSCALE);
    QVERIFY(core.grabFrame());
    QVERIFY(core.evaluate(1));
    QVERIFY(core.resultOk());
    QCOMPARE(lines.count(), 0);
}

void TestCameraJudging::onlyTheRegionsAreAlignedWhenNothingElseLooks_data()
{
    QTest::addColumn<bool>("motionCorrection");
    QTest::addColumn<bool>("matchBrightness");
    QTest::addColumn<bool>("wholeFrame");

    // wholeFrame is the expected answer to whether pixels outside the judged areas change.
    QTest::newRow("regions alone") << false << false << false;
    // Motion correction searches its target in the whole frame, brightness matching measures it.
    QTest::newRow("motion correction") << true << false << true;
    QTest::newRow("brightness matched") << false << true << true;
}

// The fast angle correction warps only what the regions compare, unless something looks at the
// rest of the frame.
void TestCameraJudging::onlyTheRegionsAreAlignedWhenNothingElseLooks()
{
    QFETCH(bool, motionCorrection);
    QFETCH(bool, matchBrightness);
    QFETCH(bool, wholeFrame);
    ParameterManager::instance().loadSystemParameters(m_parameters);
    m_parameters.angleCorrectionEnabled = 1;
    m_parameters.registrationMethod = 1;
    m_parameters.motionCorrection = motionCorrection ? 0 : -1;
    m_parameters.matchTemplateBrightness = matchBrightness;
    openCameras();
    if (QTest::currentTestFailed())
        return;
    CameraCore &core = *m_cores[0];
    CameraAlignment alignment(m_parameters);
    // The alignment is prepared from slot 0 of detection 1's template, so a shifted copy of that
    // template has a known offset.
    const cv::Mat templateImage = core.templates()[1].slot(0);
    alignment.prepare(1, templateImage, core.regions());
    const std::vector<cv::Rect> areas = alignment.judgedAreas(1);
    // Without judged areas there would be nothing to tell inside from outside.
    QVERIFY(!areas.empty());

    // The mould three pixels to the right.
    cv::Mat frame;
    // An affine matrix [1 0 3; 0 1 0] moves every pixel 3 to the right. BORDER_REPLICATE fills the
    // three uncovered left columns with the edge pixels.
    const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, 3, 0, 1, 0);
    cv::warpAffine(templateImage, frame, shift, templateImage.size(), cv::INTER_LINEAR,
                   cv::BORDER_REPLICATE);
    const cv::Mat aligned = alignment.alignFrame(1, frame);
    QVERIFY(alignment.lastAligned(1));
    // The mask starts all 255 and the judged areas are cleared to 0. Each area is intersected with
    // the frame first, so an area reaching past the edge cannot make the ROI throw.
    cv::Mat outside(frame.size(), CV_8UC1, cv::Scalar(255));
    for (const cv::Rect &area : areas)
        outside(area & cv::Rect(0, 0, frame.cols, frame.rows)).setTo(0);
    QVERIFY(cv::countNonZero(outside) > 0);
    // The mask restricts NORM_INF to pixels outside the areas; a value above 0 means the alignment
    // changed something there.
    QCOMPARE(cv::norm(aligned, frame, cv::NORM_INF, outside) > 0, wholeFrame);
}

QTEST_GUILESS_MAIN(TestCameraJudging)
#include "tst_camerajudging.moc"
