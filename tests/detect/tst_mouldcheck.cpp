/*
 * Runs the mouldcheck command-line tool end to end on demo data folders and checks its output,
 * which is one JSON object per line. Each test prepares a folder: the shared DemoScene folder from
 * initTestCase, a DefaultData folder filled by mouldgen, or a copy whose PARAM.db is edited
 * through setField, setRow or CameraRegionSet. It then passes frame paths after the folder and
 * compares each line's verdict with the frame's variant directory, where a path containing
 * "/good/" must pass. mouldgen folders are slow to make, so they are built on first use and kept
 * in members for later rows. initTestCase must run first, because most tests read m_folder.
 */
#include "base/database.h"
#include "detect/cameraregionset.h"
#include "detect/clustomrect.h"
#include "detect/regionfunction.h"
#include "params/defaultdata.h"
#include "tests/params/datafolder.h"
#include "tests/support/demoscene.h"
#include "tests/support/testscenes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// Outcome of one tool run. exitCode stays -1 when the process does not finish, so exit-code checks
// then fail instead of passing silently.
struct Run
{
    int exitCode = -1;
    // One object per non-empty stdout line, in output order. A line that is not a JSON object
    // becomes an empty QJsonObject, because QJsonDocument::fromJson returns a null document on a
    // parse error.
    QList<QJsonObject> lines;
    QString errors;
};

// Starts the executable named by the MOULDCHECK string with the given arguments and blocks until
// it exits. Output is read only after exit, so stdout and stderr arrive whole.
Run mouldcheck(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(MOULDCHECK), arguments);
    Run run;
    // Waits at most 120 s. After a timeout or a failed start, the run comes back with exitCode -1
    // and no lines.
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitCode();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    // The final newline leaves an empty piece after the split. It is skipped so it does not add an
    // empty object.
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            run.lines.append(QJsonDocument::fromJson(line).object());
    }
    return run;
}

// Lists every PNG under replay/REPLAYCAM01/<scene>/<variant>/ as a full path, variant by variant.
// If the scene folder does not exist, the list is empty.
QStringList framesOf(const QString &folder, const QString &scene)
{
    QStringList frames;
    const QDir sceneFolder(QStringLiteral("%1/replay/REPLAYCAM01/%2").arg(folder, scene));
    for (const QString &variant : sceneFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir variantFolder(sceneFolder.filePath(variant));
        for (const QString &frame : variantFolder.entryList({QStringLiteral("*.png")}))
            frames << variantFolder.filePath(frame);
    }
    return frames;
}

// Replaces the value at position of a sysparam row of file.
bool setField(const QString &row, int position, int value, const QString &file)
{
    // Fields are separated by single spaces. For example, row "4 0 -1 7" with position 1 and value
    // 5 is written back as "4 5 -1 7". A position at or past the field count returns false and
    // writes nothing.
    QStringList values = rowValue(row, file).split(' ');
    if (position >= values.size())
        return false;
    values[position] = QString::number(value);
    return setRow(row, values.join(' '), file);
}

} // namespace

// The demo data folder: mould images of one 640 x 512 camera with their templates, and a
// defect region over each of the four cavities (with a margin for flash) in the product and
// the mould-cavity detection: sensitivity 40, filter size 5, alarm area 30.
class TestMouldCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void judgesDemoImages_data();
    void judgesDemoImages();
    void correctsTheMouldsShiftBeforeJudging();
    void judgesMovedAndTurnedFrames_data();
    void judgesMovedAndTurnedFrames();
    void judgesAShakingPress_data();
    void judgesAShakingPress();
    void judgesWhatCannotBeAlignedAsItCame_data();
    void judgesWhatCannotBeAlignedAsItCame();
    void furtherDetectionsJudgeTheEmptyMould_data();
    void furtherDetectionsJudgeTheEmptyMould();
    void refusesABadListOfFurtherDetections_data();
    void refusesABadListOfFurtherDetections();
    void reportsImagesItCannotJudge();
    void refusesAFolderWithoutParameters();

private:
    static bool writeAlignedDemo(const QString &folder, bool angleCorrection,
                                 bool motionCorrection);
    // mouldgen's demo with its regions, shot on a press that shakes: frames and templates
    // moved up to 8 pixels and turned up to 1 degree, lit 10 % either way, a little blurred.
    QString shakingDemo();

    // Created by the first successful shakingDemo call and shared by judgesAShakingPress and
    // judgesWhatCannotBeAlignedAsItCame.
    std::unique_ptr<QTemporaryDir> m_shakingDemo;
    // mouldgen's demo with its regions, whose detection 2 judges the empty mould as well.
    std::unique_ptr<QTemporaryDir> m_furtherCheckDemo;

    // DemoScene folder read by most tests. It is released in cleanupTestCase, while the other
    // temporary folders live until the test object is destroyed.
    std::unique_ptr<DataFolder> m_folder;
    // mouldgen's demo with its own regions, by angle and motion correction on or off.
    std::map<std::pair<bool, bool>, std::unique_ptr<QTemporaryDir>> m_alignedDemos;
};

// If a check here fails, QtTest runs no other test function, so no later test sees an unset
// m_folder.
void TestMouldCheck::initTestCase()
{
    m_folder = std::make_unique<DataFolder>();
    QVERIFY(m_folder->isValid());
    QString error;
    QVERIFY2(DemoScene::write(m_folder->path(), {}, &error), qPrintable(error));
}

void TestMouldCheck::cleanupTestCase()
{
    m_folder.reset();
}

// Each scene is paired with the detection that judges it: detection 0 for the product, detection 1
// for the empty mould.
void TestMouldCheck::judgesDemoImages_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<int>("detection");
    QTest::newRow("product") << "product" << 0;
    QTest::newRow("empty mould") << "empty" << 1;
}

void TestMouldCheck::judgesDemoImages()
{
    QFETCH(QString, scene);
    QFETCH(int, detection);

    const QStringList frames = framesOf(m_folder->path(), scene);
    // Eight or more frames, together with the closing faults >= 4, make sure both good frames and
    // faults are judged.
    QVERIFY(frames.size() >= 8);
    const Run run = mouldcheck(QStringList {"--camera", "0", "--detection",
                                            QString::number(detection), m_folder->path()}
                               + frames);
    QCOMPARE(run.exitCode, 0);
    // Lines are matched to frames by their "image" value, not by position, so the order of output
    // lines does not matter here.
    QCOMPARE(run.lines.size(), frames.size());
    int faults = 0;
    for (const QJsonObject &line : run.lines) {
        const QString image = line.value("image").toString();
        const bool good = image.contains("/good/");
        faults += good ? 0 : 1;
        QVERIFY2(line.value("resultOk").toBool() == good, qPrintable(image));
        QCOMPARE(line.value("regions").toArray().size(), 4);
        QVERIFY(line.value("ms").toDouble() > 0);
        // A fault must show up in the first region: function 0, a regionResult above the alarm
        // area of 30, and at least one alarm rectangle.
        if (!good) {
            const QJsonObject first = line.value("regions").toArray().at(0).toObject();
            QCOMPARE(first.value("function").toInt(), 0);
            QVERIFY(first.value("regionResult").toInt() > 30);
            QVERIFY(!first.value("alarmRects").toArray().isEmpty());
        }
    }
    QVERIFY(faults >= 4);
}

// With motion correction on and a target region around the sprue, a frame of the empty mould
// moved by (+7, -5) pixels is moved back before it is judged, and still passes.
void TestMouldCheck::correctsTheMouldsShiftBeforeJudging()
{
    const QString frame = framesOf(m_folder->path(), "empty").filter("/good/").first();
    const cv::Mat original = cv::imread(frame.toStdString(), cv::IMREAD_UNCHANGED);
    QVERIFY(!original.empty());
    cv::Mat moved;
    // The affine matrix [1 0 7; 0 1 -5] moves the content 7 pixels right and 5 pixels up.
    // warpAffine fills the uncovered border with zeros.
    const cv::Mat translation = (cv::Mat_<double>(2, 3) << 1, 0, 7, 0, 1, -5);
    cv::warpAffine(original, moved, translation, original.size());
    const QString movedPath = m_folder->path() + "/moved.png";
    QVERIFY(cv::imwrite(movedPath.toStdString(), moved));

    // Only the parameter databases and the camera template are copied, so the edits below never
    // reach m_folder, which other tests still use.
    QTemporaryDir copy;
    for (const QString &entry : QDir(m_folder->path()).entryList({"PARAM.db", "SN.db"}))
        QVERIFY(QFile::copy(m_folder->path() + "/" + entry, copy.filePath(entry)));
    QVERIFY(QDir().mkpath(copy.filePath("cammer12")));
    QVERIFY(QFile::copy(m_folder->path() + "/cammer12/template0.bmp",
                        copy.filePath("cammer12/template0.bmp")));
    {
        const QString parameters = copy.filePath("PARAM.db");
        QStringList system1 = rowValue("system1", parameters).split(' ');
        // Field 3 of system1 switches motion correction; writeAlignedDemo writes -1 there to turn
        // it off.
        system1[3] = "0"; // motion correction on
        QVERIFY(setRow("system1", system1.join(' '), parameters));
        SystemParameters p;
        p.positionAreaEnabled = 1;
        CameraRegionSet regions(0, VisibleCamera, &p);
        regions.loadRegions(640, 512, Database::open(parameters));
        // Adds a target rectangle from (250, 200) to (390, 310) to detection 1. The index returned
        // by addRegion names that region when setFunction makes it the position target.
        const int target = regions.addRegion(
                1, std::make_unique<ClustomRect>(QRect(QPoint(250, 200), QPoint(390, 310))));
        regions.setFunction(1, target, PositionFunction);
        QVERIFY(regions.saveRegions(Database::open(parameters)));
        // The database is closed before the tool opens the same file as a child process.
        Database::close(parameters);
    }

    const Run run =
            mouldcheck({"--camera", "0", "--detection", "1", copy.path(), frame, movedPath});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.size(), 2);
    // The unmoved frame's shift is the baseline, so only the difference is checked. Moving the
    // content by (+7, -5) must be answered by a shift that differs by (-7, +5), i.e. the frame is
    // moved back.
    const QJsonArray asTaken = run.lines[0].value("shift").toArray();
    const QJsonArray asMoved = run.lines[1].value("shift").toArray();
    QVERIFY(run.lines[1].value("score").toDouble() >= 0.1);
    QCOMPARE(asMoved.at(0).toInt() - asTaken.at(0).toInt(), -7);
    QCOMPARE(asMoved.at(1).toInt() - asTaken.at(1).toInt(), 5);
    QVERIFY2(run.lines[1].value("resultOk").toBool(), qPrintable(movedPath));
}

// The demo as mouldgen writes it (one 1280 x 1024 camera, --regions) in folder, with angle
// correction and motion correction (turns of up to 10 degrees) on or off. Angle correction
// takes its features from the default area, from (W/4, H/4) to the bottom-right corner. Motion
// correction needs a target of its own in the middle of the image: the default area cannot
// follow the mould when it moves right and down, and on the empty mould it is then found far off.
bool TestMouldCheck::writeAlignedDemo(const QString &folder, bool angleCorrection,
                                      bool motionCorrection)
{
    // DefaultData::create writes the default files first; mouldgen then writes the demo and its
    // regions into the same folder.
    if (!DefaultData::create(folder))
        return false;
    QProcess mouldgen;
    mouldgen.start(QStringLiteral(MOULDGEN), {"--cameras", "1", "--regions", folder});
    // A run longer than 120 s, or a non-zero exit, makes the caller's QVERIFY fail.
    if (!mouldgen.waitForFinished(120000) || mouldgen.exitCode() != 0)
        return false;

    const QString parameters = QDir(folder).filePath("PARAM.db");
    // The three edits short-circuit, so the first row that cannot be changed stops the rest and
    // returns false.
    if (!setField("system1", 3, motionCorrection ? 0 : -1, parameters)
        || !setField("system5", 9, 10, parameters) // rotation angle
        || !setField("system12", 0, angleCorrection ? 1 : 0, parameters))
        return false;
    if (!motionCorrection)
        return true;
    SystemParameters p;
    p.positionAreaEnabled = 1;
    CameraRegionSet regions(0, VisibleCamera, &p);
    regions.loadRegions(1280, 1024, Database::open(parameters));
    // The same rectangle goes to detections 0 and 1. With x 320 = 1280 / 4 and y 256 = 1024 / 4
    // and a size of 640 x 512, it spans x 320 to 959 and y 256 to 767, the middle half of the
    // image.
    for (int detection : {0, 1}) {
        const int target = regions.addRegion(
                detection, std::make_unique<ClustomRect>(QRect(320, 256, 640, 512)));
        regions.setFunction(detection, target, PositionFunction);
    }
    const bool saved = regions.saveRegions(Database::open(parameters));
    Database::close(parameters);
    return saved;
}

void TestMouldCheck::judgesMovedAndTurnedFrames_data()
{
    QTest::addColumn<bool>("angleCorrection");
    QTest::addColumn<bool>("motionCorrection");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<int>("detection");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QPoint>("move");
    const struct
    {
        const char *name;
        bool angle;
        bool motion;
    } corrections[] = {{"uncorrected", false, false},
                       {"angle correction", true, false},
                       {"motion correction", false, true},
                       {"both", true, true}};
    const struct
    {
        double degrees;
        QPoint move;
    } poses[] = {{5.0, {40, -40}}, {-5.0, {-40, 40}}, {0.0, {40, 40}}};
    for (const auto &correction : corrections) {
        for (const auto &[scene, detection] : {std::pair<const char *, int>("product", 0),
                                               std::pair<const char *, int>("empty", 1)}) {
            for (const auto &pose : poses)
                QTest::addRow("%s, %s, %.0f degrees, (%d, %d)", correction.name, scene,
                              pose.degrees, pose.move.x(), pose.move.y())
                        << correction.angle << correction.motion << scene << detection
                        << pose.degrees << pose.move;
        }
    }
}

// Every frame of a scene, turned and moved: uncorrected, even the good ones are NG; once the
// monitor's corrections have put them back, the good ones pass and every fault is still caught.
void TestMouldCheck::judgesMovedAndTurnedFrames()
{
    QFETCH(bool, angleCorrection);
    QFETCH(bool, motionCorrection);
    QFETCH(QString, scene);
    QFETCH(int, detection);
    QFETCH(double, degrees);
    QFETCH(QPoint, move);

    // operator[] inserts an empty pointer the first time a correction pair is seen. Each of the
    // four folders is therefore generated once and reused by the six rows that share the pair.
    std::unique_ptr<QTemporaryDir> &demo = m_alignedDemos[{angleCorrection, motionCorrection}];
    if (!demo) {
        demo = std::make_unique<QTemporaryDir>();
        QVERIFY(writeAlignedDemo(demo->path(), angleCorrection, motionCorrection));
    }
    QTemporaryDir movedFolder;
    QStringList moved;
    for (const QString &frame : framesOf(demo->path(), scene)) {
        const cv::Mat original = cv::imread(frame.toStdString(), cv::IMREAD_UNCHANGED);
        QVERIFY(!original.empty());
        // Prefixing the variant name keeps frames of different variants with the same file name
        // apart in movedFolder. The "good-" prefix is also what marks good frames later.
        const QString variant = QFileInfo(frame).dir().dirName();
        const QString path = movedFolder.filePath(
                QStringLiteral("%1-%2").arg(variant, QFileInfo(frame).fileName()));
        QVERIFY(cv::imwrite(
                path.toStdString(),
                TestScenes::turnedInView(original, degrees, cv::Point2f(move.x(), move.y()))));
        moved << path;
    }
    QVERIFY(moved.size() >= 8);

    const Run run = mouldcheck(
            QStringList {"--camera", "0", "--detection", QString::number(detection), demo->path()}
            + moved);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.size(), moved.size());
    // With either correction on, exactly the good frames must pass; uncorrected, no frame may
    // pass.
    const bool corrected = angleCorrection || motionCorrection;
    for (const QJsonObject &line : run.lines) {
        // Only the file name is kept, so startsWith("good-") tests the prefix added above, not the
        // folder path.
        const QString image = QFileInfo(line.value("image").toString()).fileName();
        const QJsonArray shift = line.value("shift").toArray();
        const QByteArray what = QStringLiteral("%1: %2 matches, shift (%3, %4), angle %5, "
                                               "score %6")
                                        .arg(image)
                                        .arg(line.value("matches").toInt())
                                        .arg(shift.at(0).toInt())
                                        .arg(shift.at(1).toInt())
                                        .arg(line.value("angle").toDouble())
                                        .arg(line.value("score").toDouble())
                                        .toUtf8();
        QVERIFY2(line.value("resultOk").toBool() == (corrected && image.startsWith("good-")),
                 what.constData());
        // Angle correction must report at least four matches on every frame, good or faulty.
        if (angleCorrection)
            QVERIFY2(line.value("matches").toInt() >= 4, what.constData());
        // Without angle correction before it, the target shows the whole turn.
        if (motionCorrection && !angleCorrection) {
            QVERIFY2(line.value("score").toDouble() >= 0.1, what.constData());
            QVERIFY2(qAbs(line.value("angle").toDouble() - degrees) <= 1.0, what.constData());
        }
    }
}

// Returns an empty string if DefaultData or mouldgen fails, so callers' QVERIFY(!folder.isEmpty())
// fails. m_shakingDemo is set only on success, so a failed build removes its temporary folder and
// a later call tries again.
QString TestMouldCheck::shakingDemo()
{
    if (!m_shakingDemo) {
        auto demo = std::make_unique<QTemporaryDir>();
        QProcess mouldgen;
        if (!DefaultData::create(demo->path()))
            return {};
        // Six good frames and two fault frames are requested per scene.
        mouldgen.start(QStringLiteral(MOULDGEN),
                       {"--cameras", "1", "--regions", "--jitter", "8,1,0.1,1", "--good-frames",
                        "6", "--fault-frames", "2", demo->path()});
        if (!mouldgen.waitForFinished(120000) || mouldgen.exitCode() != 0)
            return {};
        m_shakingDemo = std::move(demo);
    }
    return m_shakingDemo->path();
}

void TestMouldCheck::judgesAShakingPress_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<int>("detection");
    // Both alignment methods are crossed with both scenes, giving four rows.
    for (const char *method : {"feature", "fast"}) {
        QTest::addRow("%s, product", method) << method << "product" << 0;
        QTest::addRow("%s, empty mould", method) << method << "empty" << 1;
    }
}

// Both angle corrections put every frame of a shaking press back onto its template: the motion
// found is the drawn one (frame against template), every good frame passes and every fault is
// caught.
void TestMouldCheck::judgesAShakingPress()
{
    QFETCH(QString, method);
    QFETCH(QString, scene);
    QFETCH(int, detection);
    const QString folder = shakingDemo();
    QVERIFY(!folder.isEmpty());

    // "frame dx dy angle gain blur"; the template of slot 0 is frame 1000.
    QMap<int, QVector<double>> poses;
    // Only lines with exactly six fields are kept, keyed by frame number with dx, dy and angle. A
    // trailing empty line or any other line is skipped.
    QFile posesFile(folder + "/replay/REPLAYCAM01/poses.txt");
    QVERIFY(posesFile.open(QIODevice::ReadOnly));
    for (const QByteArray &line : posesFile.readAll().split('\n')) {
        const QList<QByteArray> values = line.split(' ');
        if (values.size() == 6)
            poses.insert(values[0].toInt(),
                         {values[1].toDouble(), values[2].toDouble(), values[3].toDouble()});
    }
    QVERIFY(poses.contains(1000));
    const QVector<double> templatePose = poses.value(1000);

    const QStringList frames = framesOf(folder, scene);
    // No --camera is passed, so the tool's default camera is used.
    const Run run = mouldcheck(
            QStringList {"--detection", QString::number(detection), "--alignment", method, folder}
            + frames);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.size(), frames.size());
    int faults = 0;
    for (const QJsonObject &line : run.lines) {
        const QString image = line.value("image").toString();
        const bool good = image.contains("/good/");
        faults += good ? 0 : 1;
        const QJsonArray found = line.value("motion").toArray();
        const QByteArray what = QStringLiteral("%1: resultOk %2, motion %3 %4 %5, residual %6")
                                        .arg(image)
                                        .arg(line.value("resultOk").toBool())
                                        .arg(found.at(0).toDouble())
                                        .arg(found.at(1).toDouble())
                                        .arg(found.at(2).toDouble())
                                        .arg(line.value("residual").toDouble())
                                        .toUtf8();
        QCOMPARE(line.value("registration").toString(), method);
        // Every frame, faulty or not, must report that it was aligned.
        QVERIFY2(line.value("aligned").toBool(), what.constData());
        QVERIFY2(line.value("resultOk").toBool() == good, what.constData());
        // Motion is checked only on good frames; faults only have to fail.
        if (!good)
            continue;
        // The frame's pose seen from the template's: both are turns about the centre.
        const QVector<double> pose = poses.value(QFileInfo(image).baseName().mid(5).toInt());
        // The expected motion is the frame's offset minus the template's offset turned by the
        // angle between them. For example, with template (4, 0, 0°) and frame (0, 0, 90°): turn =
        // 90, dx = 0 - (0·4 + 1·0) = 0, and dy = 0 - (-1·4 + 0·0) = 4.
        const double turn = pose[2] - templatePose[2];
        const double radians = qDegreesToRadians(turn);
        const double dx = pose[0]
                - (std::cos(radians) * templatePose[0] + std::sin(radians) * templatePose[1]);
        const double dy = pose[1]
                - (-std::sin(radians) * templatePose[0] + std::cos(radians) * templatePose[1]);
        // The found motion may differ from the drawn one by at most 0.3 pixel on each axis and 0.1
        // degree, with a residual below 0.05.
        QVERIFY2(qAbs(found.at(0).toDouble() - dx) <= 0.3, what.constData());
        QVERIFY2(qAbs(found.at(1).toDouble() - dy) <= 0.3, what.constData());
        QVERIFY2(qAbs(found.at(2).toDouble() - turn) <= 0.1, what.constData());
        QVERIFY2(line.value("residual").toDouble() < 0.05, what.constData());
    }
    QVERIFY(faults >= 6);
}

void TestMouldCheck::furtherDetectionsJudgeTheEmptyMould_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<int>("detection");
    QTest::addColumn<bool>("goodPasses");
    // Detection 2 on the product must fail even the good frames; detection 1 on the empty mould is
    // the reference check.
    QTest::newRow("further check, empty mould") << "empty" << 2 << true;
    QTest::newRow("further check, product") << "product" << 2 << false;
    QTest::newRow("mould cavity, empty mould") << "empty" << 1 << true;
}

// A further check of a custom process, after a robot's visit, judges the empty mould as the
// mould-cavity check does: good frames pass, every fault is caught, and a mould still holding
// its parts fails.
void TestMouldCheck::furtherDetectionsJudgeTheEmptyMould()
{
    QFETCH(QString, scene);
    QFETCH(int, detection);
    QFETCH(bool, goodPasses);
    // The folder is built on the first row and reused by the later ones. Unlike shakingDemo, a
    // failure here fails the row directly.
    if (!m_furtherCheckDemo) {
        auto demo = std::make_unique<QTemporaryDir>();
        QVERIFY(DefaultData::create(demo->path()));
        QProcess mouldgen;
        mouldgen.start(
                QStringLiteral(MOULDGEN),
                {"--cameras", "1", "--regions", "--empty-mould-detections", "2", demo->path()});
        QVERIFY(mouldgen.waitForFinished(120000));
        QCOMPARE(mouldgen.exitCode(), 0);
        m_furtherCheckDemo = std::move(demo);
    }
    const QString folder = m_furtherCheckDemo->path();

    const QStringList frames = framesOf(folder, scene);
    const Run run =
            mouldcheck(QStringList {"--detection", QString::number(detection), folder} + frames);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.size(), frames.size());
    for (const QJsonObject &line : run.lines) {
        const QString image = line.value("image").toString();
        QCOMPARE(line.value("regions").toArray().size(), 4);
        // A frame must pass exactly when the row lets good frames pass and the frame lies under
        // "/good/".
        QVERIFY2(line.value("resultOk").toBool() == (goodPasses && image.contains("/good/")),
                 qPrintable(image));
    }
}

void TestMouldCheck::refusesABadListOfFurtherDetections_data()
{
    QTest::addColumn<QString>("list");
    // Each list must be refused with exit code 2, and stderr must name the option.
    QTest::newRow("the mould cavity itself") << "1";
    QTest::newRow("past the last detection") << "8";
    QTest::newRow("twice") << "2,2";
    QTest::newRow("not a number") << "third";
}

void TestMouldCheck::refusesABadListOfFurtherDetections()
{
    QFETCH(QString, list);
    QTemporaryDir folder;
    QProcess mouldgen;
    // No DefaultData is written first, so the isEmpty check below shows that mouldgen wrote
    // nothing before it refused the list.
    mouldgen.start(QStringLiteral(MOULDGEN), {"--empty-mould-detections", list, folder.path()});
    QVERIFY(mouldgen.waitForFinished(120000));
    QCOMPARE(mouldgen.exitCode(), 2);
    QVERIFY(mouldgen.readAllStandardError().contains("--empty-mould-detections"));
    QVERIFY(QDir(folder.path()).isEmpty());
}

void TestMouldCheck::judgesWhatCannotBeAlignedAsItCame_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("picture");
    for (const char *method : {"feature", "fast"}) {
        QTest::addRow("%s, flat grey", method) << method << "flat";
        QTest::addRow("%s, another scene", method) << method << "foreign";
    }
}

// A covered lens or a camera turned to something else: nothing to align to, so the frame is
// judged as it came (and fails), and the line says it was not aligned.
void TestMouldCheck::judgesWhatCannotBeAlignedAsItCame()
{
    QFETCH(QString, method);
    QFETCH(QString, picture);
    const QString folder = shakingDemo();
    QVERIFY(!folder.isEmpty());
    const cv::Size size(1280, 1024);
    // The flat picture is a single-channel 8-bit image at grey 128; the other is a
    // TestScenes::scene picture. Both use the demo's 1280 x 1024 size.
    const cv::Mat frame = picture == "flat" ? cv::Mat(size, CV_8UC1, cv::Scalar(128))
                                            : TestScenes::scene(size, 99);
    QTemporaryDir pictures;
    const QString path = pictures.filePath(picture + ".png");
    QVERIFY(cv::imwrite(path.toStdString(), frame));

    const Run run = mouldcheck({"--detection", "1", "--alignment", method, folder, path});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.size(), 1);
    const QJsonObject line = run.lines.first();
    QCOMPARE(line.value("registration").toString(), method);
    // The default of true makes a missing "aligned" key fail this compare instead of reading as
    // false; the same holds for resultOk below.
    QCOMPARE(line.value("aligned").toBool(true), false);
    QVERIFY(!line.contains("motion"));
    QCOMPARE(line.value("resultOk").toBool(true), false);
    // The residual of an unaligned frame must stay above 0.5.
    QVERIFY(line.value("residual").toDouble() > 0.5);
}

void TestMouldCheck::reportsImagesItCannotJudge()
{
    // No --camera or --detection is passed, so the tool's defaults judge the frames.
    const QString frame = framesOf(m_folder->path(), "empty").first();
    // Three images: a readable frame, a path with no file behind it, and a camera template in bmp
    // format.
    const Run run = mouldcheck({m_folder->path(), frame, m_folder->path() + "/missing.png",
                                m_folder->path() + "/cammer11/template0.bmp"});
    // Exit code 1 is expected when an image cannot be judged, yet a line is still expected for
    // each of the three images.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.lines.size(), 3);
    QVERIFY(run.lines[0].contains("resultOk"));
    QCOMPARE(run.lines[1].value("error").toString(), QString("cannot read the image"));
    QVERIFY(!run.lines[2].contains("error")); // a template is a frame of the right size
}

void TestMouldCheck::refusesAFolderWithoutParameters()
{
    QTemporaryDir empty;
    // A folder with no PARAM.db must give exit code 2, an error naming the file, and no output
    // lines.
    const Run run = mouldcheck({empty.path(), framesOf(m_folder->path(), "empty").first()});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.errors.contains("PARAM.db"));
    QVERIFY(run.lines.isEmpty());
    // Camera 9 must give exit code 2, not the 1 seen for an unreadable image, even though x.png
    // does not exist. The camera number is therefore refused before any image is read.
    QCOMPARE(mouldcheck({"--camera", "9", m_folder->path(), "x.png"}).exitCode, 2);
}

// QTEST_MAIN supplies main() and the application object. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMouldCheck)
#include "tst_mouldcheck.moc"
