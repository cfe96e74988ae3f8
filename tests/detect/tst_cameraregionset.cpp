/*
 * Qt Test cases for CameraRegionSet and TemplateSet, each run in a new DataFolder created by init.
 * Helpers read and replace rows of a camera's region table in PARAM.db: each detection has a
 * 'detectN' row holding the region count and eight extra values, and a 'ROIn-k' row for each
 * region. Most tests seed rows or add regions, edit them through the set, save, then check the
 * stored text or reload and compare with sameAs. The rest cover ignore-mask files and template
 * images kept as files beside the database.
 */
#include "base/database.h"
#include "base/datafolders.h"
#include "detect/cameraregionset.h"
#include "detect/circle.h"
#include "detect/clustomrect.h"
#include "detect/imagefiles.h"
#include "detect/repolygon.h"
#include "detect/templateset.h"
#include "tests/params/datafolder.h"

#include <QDir>
#include <QSqlQuery>
#include <QtTest>
#include <opencv2/core.hpp>

namespace {

QSqlDatabase parameterDatabase()
{
    return Database::open(QStringLiteral("PARAM.db"), nullptr, true);
}

// Returns "<missing>" when the query fails or finds no row, so the tests can tell an absent row
// from one whose value is empty.
QString rowOf(int camera, const QString &key)
{
    QSqlQuery query(parameterDatabase());
    if (!Database::exec(query,
                        QStringLiteral("select value from %1 where name=?")
                                .arg(DataFolders::regionTable(camera)),
                        {key})
        || !query.next())
        return QStringLiteral("<missing>");
    return query.value(0).toString();
}

// Replaces a row by deleting then inserting, so seeding a name that already exists leaves one row,
// not two. A failed QVERIFY here returns only from this helper; the calling test is still recorded
// as failed.
void setRowOf(int camera, const QString &key, const QString &value)
{
    QSqlQuery query(parameterDatabase());
    const QString table = DataFolders::regionTable(camera);
    QVERIFY(Database::exec(query, QStringLiteral("delete from %1 where name=?").arg(table), {key}));
    QVERIFY(Database::exec(query, QStringLiteral("insert into %1 values(?, ?)").arg(table),
                           {key, value}));
}

// Settings with only the defect function offered, filter size 3 and alarm area 100.
SystemParameters defectOnly()
{
    SystemParameters p;
    p.defectAlgorithmEnabled = 1;
    p.filterSize = 3;
    p.alarmArea = 100;
    return p;
}

// ClustomRect takes two inclusive corners, so rectangle(10, 10, 29, 29) covers 20 x 20 pixels.
std::unique_ptr<ROIInterface> rectangle(int x, int y, int right, int bottom)
{
    return std::make_unique<ClustomRect>(QRect(QPoint(x, y), QPoint(right, bottom)));
}

// Rectangle i spans x 10+20i..25+20i, so rectangles never overlap. The check that addRegion
// returns i relies on the detection starting empty.
void addRectangles(CameraRegionSet &set, int detection, int count)
{
    for (int i = 0; i < count; ++i)
        QCOMPARE(set.addRegion(detection, rectangle(10 + 20 * i, 10, 25 + 20 * i, 30)), i);
}

} // namespace

// QTest::addColumn and QFETCH need RegionParameters registered as a metatype.
Q_DECLARE_METATYPE(RegionParameters)

class TestCameraRegionSet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsStoredRows();
    void outOfRangeCountStartsEmpty_data();
    void outOfRangeCountStartsEmpty();
    void missingDetectionRowIsInserted();
    void unreadableRowsAreDamagedNeverEmpty_data();
    void unreadableRowsAreDamagedNeverEmpty();
    void savesTheStoredFormatAndDeletesSurplusRows();
    void saveIsAllOrNothing();
    void deletingShiftsOutputsOnlyInTheProductDetection_data();
    void deletingShiftsOutputsOnlyInTheProductDetection();
    void deletingClearsTheIgnoreMaskUnderTheRegion();
    void newRegionsGetTheDefaultFunction_data();
    void newRegionsGetTheDefaultFunction();
    void cyclingSkipsFunctionsTheSettingsDoNotOffer_data();
    void cyclingSkipsFunctionsTheSettingsDoNotOffer();
    void limitsOnAddingRegions();
    void copyIsCentredOnThePointAndKeptInside();
    void assignedCopyIsTheSameAndHasFittingMasks();
    void detectionRegionsFollowTheDetectionMode();
    void slidersSetTheirPartOfTheWord();
    void templatesLoadWithPlaceholderAndSizeChecks();
    void templatesAreStoredAndRemoved();
    void ignoreMaskOfAnotherSizeIsZeroed();

private:
    // Replaced in init and released in cleanup, so each test starts from a new folder.
    std::unique_ptr<DataFolder> m_folder;
};

// The relative names used below, such as PARAM.db, cammer12 and cammer22, are resolved inside the
// folder this creates.
void TestCameraRegionSet::init()
{
    m_folder = std::make_unique<DataFolder>();
    QVERIFY(m_folder->isValid());
}

void TestCameraRegionSet::cleanup()
{
    m_folder.reset();
}

void TestCameraRegionSet::loadsStoredRows()
{
    // Count 4 followed by the eight extra values 1..8.
    setRowOf(1, "detect0", "4 1 2 3 4 5 6 7 8");
    // The stored corners (1,1)-(5000,5000) lie outside a 1280x1024 image. Loading clamps them to
    // (3,3)-(1277,1021), three pixels in from each edge, and the mask is 1277-3+1 = 1275 columns
    // wide.
    setRowOf(1, "ROI0-0", "3 25 100 0 1 0 0 1 1 5000 5000");
    setRowOf(1, "ROI0-1", "12800 80 500 1 4 9 0 300 200 1310770");
    // Polygon row: three parameters, function 3, shape 2, output 5, point count 3, then the
    // points. The trailing space is part of the stored format.
    setRowOf(1, "ROI0-2", "10 10 10 3 2 5 3 10 10 90 10 50 80 ");
    // ROI0-3 missing: a default rectangle takes its place.

    const SystemParameters p = defectOnly();
    CameraRegionSet set(1, VisibleCamera, &p);
    // A missing ROI row does not count as damage, so loadRegions still returns an empty list.
    QVERIFY(set.loadRegions(1280, 1024, parameterDatabase()).isEmpty());

    QCOMPARE(set.regionCount(0), 4);
    QCOMPARE(set.extraValues(0), (std::array<int, 8> {1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(set.region(0, 0).shape->rect(), QRect(QPoint(3, 3), QPoint(1277, 1021)));
    QCOMPARE(set.region(0, 0).mask.cols, 1275);

    const Region &ring = set.region(0, 1);
    QCOMPARE(ring.func, 1);
    QCOMPARE(ring.minWH, 12800);
    QCOMPARE(ring.shapeType, 4);
    QCOMPARE(static_cast<const Circle &>(*ring.shape).radius(), 50);
    QCOMPARE(static_cast<const Circle &>(*ring.shape).innerRadius(), 20);
    QCOMPARE(set.outN(1), 0); // 9 is no output
    QCOMPARE(set.outN(2), 5);
    QCOMPARE(set.region(0, 2).shape->rect(), QRect(QPoint(10, 10), QPoint(90, 80)));

    const Region &fallback = set.region(0, 3);
    QCOMPARE(fallback.parameters(), (RegionParameters {3, 25, 100}));
    // The default rectangle has inclusive corners (50,50)-(100,100), so its mask is 100-50+1 = 51
    // rows high.
    QCOMPARE(fallback.shape->rect(), QRect(QPoint(50, 50), QPoint(100, 100)));
    QCOMPARE(fallback.mask.rows, 51);
}

void TestCameraRegionSet::outOfRangeCountStartsEmpty_data()
{
    QTest::addColumn<QString>("stored");
    // 51 is one more than kMaxRegions, which limitsOnAddingRegions shows to be 50.
    QTest::newRow("51 regions") << "51 0 0 0 0 0 0 0 0";
    QTest::newRow("negative") << "-1 0 0 0 0 0 0 0 0";
}

void TestCameraRegionSet::outOfRangeCountStartsEmpty()
{
    QFETCH(QString, stored);
    setRowOf(0, "detect3", stored);
    setRowOf(0, "detect2", "1 0 0 0 0 0 0 0 0");

    const SystemParameters p = defectOnly();
    CameraRegionSet set(0, VisibleCamera, &p);
    // loadRegions returns the detections whose stored count was out of range. Those detections
    // start with no regions, while detection 2 loads normally.
    QCOMPARE(set.loadRegions(640, 480, parameterDatabase()), QList<int> {3});
    QCOMPARE(set.regionCount(3), 0);
    QCOMPARE(set.regionCount(2), 1);
    QCOMPARE(set.damagedDetections(), 1 << 3);
    QCOMPARE(rowOf(0, "detect3"), stored); // untouched until the next save

    QVERIFY(set.saveRegions(parameterDatabase()));
    // The save rewrites the detection as count 0 with zeroed extras and clears its damage bit.
    QCOMPARE(rowOf(0, "detect3"), QString("0 0 0 0 0 0 0 0 0"));
    QCOMPARE(set.damagedDetections(), 0);
}

void TestCameraRegionSet::unreadableRowsAreDamagedNeverEmpty_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("stored");
    // Position is the 1-based field within the row, e.g. "big" is field 3 of the region row.
    QTest::addColumn<int>("position"); // the first unreadable one, 0 for a whole row

    QTest::newRow("good row") << "detect1"
                              << "4 0 0 0 0 0 0 0 0" << 0;
    QTest::newRow("count a word") << "detect1"
                                  << "four 0 0 0 0 0 0 0 0" << 1;
    QTest::newRow("count with trailing garbage") << "detect1"
                                                 << "4x 0 0 0 0 0 0 0 0" << 1;
    QTest::newRow("empty field") << "detect1"
                                 << "4  0 0 0 0 0 0 0" << 2;
    // An empty value is reported at position 1, the count field.
    QTest::newRow("blank detection row") << "detect1"
                                         << "" << 1;
    QTest::newRow("a word in a region row") << "ROI1-2"
                                            << "3 25 big 0 1 0 0 50 50 200 200" << 3;
}

void TestCameraRegionSet::unreadableRowsAreDamagedNeverEmpty()
{
    QFETCH(QString, row);
    QFETCH(QString, stored);
    QFETCH(int, position);

    // Detection 1 gets four valid rectangles at x 10+70k..70+70k, y 10..60. For k = 3 that is
    // (220,10)-(280,60), which is checked below.
    setRowOf(3, "detect1", "4 0 0 0 0 0 0 0 0");
    for (int k = 0; k < 4; ++k)
        setRowOf(3, QStringLiteral("ROI1-%1").arg(k),
                 QStringLiteral("3 25 100 0 1 0 0 %1 10 %2 60").arg(10 + 70 * k).arg(70 + 70 * k));
    setRowOf(3, row, stored);
    // Each damaged row must log exactly one warning naming the table, row and first bad field. The
    // expected message makes QtTest fail on a missing or mismatched warning.
    if (position > 0)
        QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(QStringLiteral("^Table cammer3, row %1, position %2 ")
                                           .arg(row)
                                           .arg(position)));

    const SystemParameters p = defectOnly();
    CameraRegionSet set(3, VisibleCamera, &p);
    // Unreadable rows do not make loadRegions return the detection; that list holds only
    // out-of-range counts. The damage shows in damagedDetections instead.
    QVERIFY(set.loadRegions(640, 480, parameterDatabase()).isEmpty());
    // Never read as no regions: the detection keeps the four stored ones.
    QCOMPARE(set.regionCount(1), 4);
    QCOMPARE(set.region(1, 3).shape->rect(), QRect(QPoint(220, 10), QPoint(280, 60)));
    QCOMPARE(rowOf(3, row), stored); // loading writes nothing over it
    if (position == 0) {
        QCOMPARE(set.damagedDetections(), 0);
        QCOMPARE(set.damageTexts(), QStringList());
        return;
    }
    QCOMPARE(set.damagedDetections(), 1 << 1);
    QCOMPARE(set.damageTexts().size(), 1);
    QVERIFY2(set.damageTexts().first().contains(row), qPrintable(set.damageTexts().first()));
    // Only the unreadable region row is replaced by the default rectangle. Its neighbours keep
    // their stored shapes.
    if (row.startsWith("ROI"))
        QCOMPARE(set.region(1, 2).shape->rect(), QRect(QPoint(50, 50), QPoint(100, 100)));

    // The stored copy the editor keeps says the same; saving writes the rows whole again.
    CameraRegionSet copy(3, VisibleCamera, &p);
    // assignFrom carries the damage bit, so a working copy made from the loaded set still reports
    // detection 1 as damaged.
    copy.assignFrom(set);
    QCOMPARE(copy.damagedDetections(), 1 << 1);
    QVERIFY(set.saveRegions(parameterDatabase()));
    QCOMPARE(set.damagedDetections(), 0);
    // The detection row is written whole again with the loaded count.
    QCOMPARE(rowOf(3, "detect1"), QStringLiteral("4 0 0 0 0 0 0 0 0"));
    CameraRegionSet reloaded(3, VisibleCamera, &p);
    reloaded.loadRegions(640, 480, parameterDatabase());
    QCOMPARE(reloaded.damagedDetections(), 0);
    QVERIFY(reloaded.sameAs(set));
}

void TestCameraRegionSet::missingDetectionRowIsInserted()
{
    QSqlQuery query(parameterDatabase());
    // A plain delete with default settings shows that loading inserts a missing detection row as
    // "0" rather than failing.
    QVERIFY(Database::exec(query, "delete from cammer2 where name='detect5'"));
    const SystemParameters p;
    CameraRegionSet set(2, VisibleCamera, &p);
    set.loadRegions(640, 480, parameterDatabase());
    QCOMPARE(rowOf(2, "detect5"), QString("0"));
    QCOMPARE(set.regionCount(5), 0);
}

void TestCameraRegionSet::savesTheStoredFormatAndDeletesSurplusRows()
{
    const SystemParameters p = defectOnly();
    CameraRegionSet set(0, VisibleCamera, &p);
    set.loadRegions(640, 480, parameterDatabase());
    QCOMPARE(set.addRegion(2, rectangle(50, 50, 100, 100)), 0);
    // QRect(250,150,100,100) is stored as centre (300,200) with radius 50, as ROI2-1 shows below.
    set.addRegion(2, std::make_unique<Circle>(QRect(250, 150, 100, 100)));
    set.setFunction(2, 1, SpotFunction);
    // Part 1 is bits 8 and up of minWH. The spot default 12800 is 50 << 8, so setting that part to
    // 0 leaves 0, the first field of ROI2-1.
    set.setMinWH(2, 1, 0, 1); // Max Gray 0: the spot band is 0..0
    QCOMPARE(set.addPolygon(2, {{10, 10}, {90, 10}, {50, 80}}), 2);
    // PositionFunction is stored as function 3 with parameters 10 10 10. Regions added later
    // inherit them, as ROI2-4 shows.
    set.setFunction(2, 2, PositionFunction);
    set.addRegion(2, rectangle(300, 300, 320, 320));
    set.addRegion(2, rectangle(330, 300, 350, 320));
    QVERIFY(set.saveRegions(parameterDatabase()));
    QCOMPARE(rowOf(0, "detect2"), QString("5 0 0 0 0 0 0 0 0"));
    QCOMPARE(rowOf(0, "ROI2-0"), QString("3 25 100 0 1 0 0 50 50 100 100"));
    QCOMPARE(rowOf(0, "ROI2-1"), QString("0 80 500 1 4 0 0 300 200 50"));
    QCOMPARE(rowOf(0, "ROI2-2"), QString("10 10 10 3 2 0 3 10 10 90 10 50 80 "));
    QCOMPARE(rowOf(0, "ROI2-4"), QString("10 10 10 3 1 0 0 330 300 350 320"));

    // Deleting index 4 before index 3 keeps index 3 pointing at the same region when it is
    // deleted.
    QVERIFY(set.deleteRegion(2, 4));
    QVERIFY(set.deleteRegion(2, 3));
    QVERIFY(set.saveRegions(parameterDatabase()));
    QCOMPARE(rowOf(0, "detect2"), QString("3 0 0 0 0 0 0 0 0"));
    // Rows past the new count are removed on save, not left behind with stale data.
    QCOMPARE(rowOf(0, "ROI2-3"), QString("<missing>"));
    QCOMPARE(rowOf(0, "ROI2-4"), QString("<missing>"));

    CameraRegionSet reloaded(0, VisibleCamera, &p);
    reloaded.loadRegions(640, 480, parameterDatabase());
    QVERIFY(reloaded.sameAs(set));
}

void TestCameraRegionSet::saveIsAllOrNothing()
{
    const SystemParameters p = defectOnly();
    CameraRegionSet set(0, VisibleCamera, &p);
    set.loadRegions(640, 480, parameterDatabase());
    addRectangles(set, 0, 2);
    QSqlQuery query(parameterDatabase());
    // The trigger aborts the insert of the second region row with the message 'full', so the save
    // fails partway through.
    QVERIFY(Database::exec(query,
                           "create trigger refuse before insert on cammer0 "
                           "when new.name = 'ROI0-1' begin select raise(abort, 'full'); end"));

    QString error;
    QVERIFY(!set.saveRegions(parameterDatabase(), &error));
    QVERIFY(error.contains("full"));
    // Both rows are unchanged after the failed save: detect0 keeps its earlier value and ROI0-0
    // was never added. The write is all or nothing.
    QCOMPARE(rowOf(0, "detect0"), QString("0 0 0 0 0 0 0 0 0"));
    QCOMPARE(rowOf(0, "ROI0-0"), QString("<missing>"));
}

void TestCameraRegionSet::deletingShiftsOutputsOnlyInTheProductDetection_data()
{
    QTest::addColumn<int>("detection");
    QTest::addColumn<QVector<int>>("outputs");
    // Outputs belong to detection 0 regions. Deleting region 2 there shifts 4 and 5 down, and the
    // last slot keeps 5.
    QTest::newRow("detection 0") << 0 << QVector<int> {1, 2, 4, 5, 5};
    QTest::newRow("detection 1") << 1 << QVector<int> {1, 2, 3, 4, 5};
}

void TestCameraRegionSet::deletingShiftsOutputsOnlyInTheProductDetection()
{
    QFETCH(int, detection);
    QFETCH(QVector<int>, outputs);

    const SystemParameters p = defectOnly();
    CameraRegionSet set(0, VisibleCamera, &p);
    // setImageSize alone sizes masks without touching the database.
    set.setImageSize(640, 480);
    addRectangles(set, 0, 5);
    addRectangles(set, 1, 5);
    for (int k = 0; k < 5; ++k)
        set.setOutN(k, k + 1);
    const QRect fourth = set.region(detection, 3).shape->rect();

    QVERIFY(set.deleteRegion(detection, 2));
    QCOMPARE(set.regionCount(detection), 4);
    QCOMPARE(set.region(detection, 2).shape->rect(), fourth);
    for (int k = 0; k < 5; ++k)
        QCOMPARE(set.outN(k), outputs[k]);
}

void TestCameraRegionSet::deletingClearsTheIgnoreMaskUnderTheRegion()
{
    cv::Mat ignore = cv::Mat::zeros(100, 120, CV_8UC1);
    // Every pixel is 1, so each cleared pixel lowers the count by exactly one.
    ignore.setTo(1);
    QVERIFY(ImageFiles::write(DataFolders::ignoreMaskFile(0, 1), ignore));

    const SystemParameters p = defectOnly();
    CameraRegionSet set(0, VisibleCamera, &p);
    set.setImageSize(120, 100);
    set.loadIgnoreMasks(2);
    QCOMPARE(cv::countNonZero(set.ignoreMask(1)), 120 * 100);
    // Corners (10,20)-(29,39) inclusive cover 20 x 20 = 400 pixels, the amount subtracted below.
    set.addRegion(1, rectangle(10, 20, 29, 39));
    set.addRegion(1, rectangle(50, 50, 60, 60));
    QVERIFY(set.deleteRegion(1, 0));

    const cv::Mat saved = ImageFiles::read(DataFolders::ignoreMaskFile(0, 1), 120, 100, CV_8UC1);
    QCOMPARE(cv::countNonZero(saved), 120 * 100 - 20 * 20);
    // at() takes row then column: (20,10) is the region's top-left corner and (39,29) its
    // bottom-right; row 40 is just below it.
    QCOMPARE(saved.at<uchar>(20, 10), uchar(0));
    QCOMPARE(saved.at<uchar>(39, 29), uchar(0));
    QCOMPARE(saved.at<uchar>(40, 29), uchar(1));
    // The folder must contain only the mask file after the rewrite, with no extra or hidden files.
    QCOMPARE(QDir("cammer12").entryList(QDir::Files | QDir::Hidden),
             QStringList {"ignorepoint.bmp"});

    // deleteAllRegions also clears every remaining masked pixel of detection 1, leaving the file
    // all zero.
    QVERIFY(set.deleteAllRegions(1));
    QCOMPARE(set.regionCount(1), 0);
    QCOMPARE(cv::countNonZero(
                     ImageFiles::read(DataFolders::ignoreMaskFile(0, 1), 120, 100, CV_8UC1)),
             0);
}

void TestCameraRegionSet::newRegionsGetTheDefaultFunction_data()
{
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<int>("cameraType");
    QTest::addColumn<int>("function");
    QTest::addColumn<RegionParameters>("parameters");

    QTest::newRow("spot") << "spot" << 1 << 1 << RegionParameters {12800, 80, 500};
    QTest::newRow("defect only") << "" << 1 << 0 << RegionParameters {3, 25, 100};
    // With both black area and similarity enabled, the default is function 4.
    QTest::newRow("black before similarity")
            << "black similarity" << 1 << 4 << RegionParameters {0, 50, 100};
    QTest::newRow("white number") << "whiteNumber" << 1 << 7 << RegionParameters {5, 128, 1};
    QTest::newRow("temperature on a simulated camera")
            << "temperature" << 0 << 9 << RegionParameters {90, 65616, 1310840};
    QTest::newRow("temperature on a visible camera")
            << "temperature" << 1 << 0 << RegionParameters {3, 25, 100};
}

void TestCameraRegionSet::newRegionsGetTheDefaultFunction()
{
    QFETCH(QString, enabled);
    QFETCH(int, cameraType);
    QFETCH(int, function);
    QFETCH(RegionParameters, parameters);

    SystemParameters p = defectOnly();
    p.spotAlgorithmEnabled = enabled.contains("spot");
    p.blackAreaEnabled = enabled.contains("black");
    p.similarityEnabled = enabled.contains("similarity");
    p.whiteNumberEnabled = enabled.contains("whiteNumber");
    p.temperatureAlarmEnabled = enabled.contains("temperature");
    CameraRegionSet set(0, cameraType, &p);
    set.setImageSize(640, 480);
    QCOMPARE(set.addRegion(0, rectangle(10, 10, 50, 50)), 0);
    QCOMPARE(set.region(0, 0).func, function);
    QCOMPARE(set.region(0, 0).parameters(), parameters);
    // A new region is selected. Adding the next one deselects it, as checked at the end.
    QVERIFY(set.region(0, 0).shape->isSelected());

    // Later regions take the function and parameters of the last one.
    set.setSensitivity(0, 0, 33);
    set.addRegion(0, rectangle(100, 10, 150, 50));
    QCOMPARE(set.region(0, 1).func, function);
    QCOMPARE(set.region(0, 1).sensitivity, set.region(0, 0).sensitivity);
    QVERIFY(!set.region(0, 0).shape->isSelected());
}

void TestCameraRegionSet::cyclingSkipsFunctionsTheSettingsDoNotOffer_data()
{
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<RegionParameters>("parameters");

    QTest::newRow("10 wraps to 0") << "" << 10 << 0 << RegionParameters {3, 25, 100};
    // With position enabled but not the ignore area, cycling from 1 skips 2 and lands on 3.
    QTest::newRow("ignore area off") << "spot position" << 1 << 3 << RegionParameters {10, 10, 10};
    // Cycling onto white number sets {1, 128, 100}, which differs from the {5, 128, 1} a newly
    // added region gets.
    QTest::newRow("white number switching values")
            << "whiteNumber" << 0 << 7 << RegionParameters {1, 128, 100};
    QTest::newRow("8 is skipped") << "temperature angle" << 7 << 9
                                  << RegionParameters {90, 65616, 1310840};
}

void TestCameraRegionSet::cyclingSkipsFunctionsTheSettingsDoNotOffer()
{
    QFETCH(QString, enabled);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(RegionParameters, parameters);

    SystemParameters p = defectOnly();
    p.spotAlgorithmEnabled = enabled.contains("spot");
    p.positionAreaEnabled = enabled.contains("position");
    p.whiteNumberEnabled = enabled.contains("whiteNumber");
    p.temperatureAlarmEnabled = enabled.contains("temperature");
    p.angleCorrectionEnabled = enabled.contains("angle");
    // All rows use ThermalCamera, so function 9 is reachable here.
    CameraRegionSet set(0, ThermalCamera, &p);
    set.setImageSize(640, 480);
    set.addRegion(0, rectangle(10, 10, 50, 50));
    set.setFunction(0, 0, from);
    set.cycleFunction(0, 0);
    QCOMPARE(set.region(0, 0).func, to);
    QCOMPARE(set.region(0, 0).parameters(), parameters);
}

void TestCameraRegionSet::limitsOnAddingRegions()
{
    const SystemParameters p = defectOnly();
    CameraRegionSet set(0, VisibleCamera, &p);
    set.setImageSize(640, 480);
    // A two-point polygon is refused and adds nothing.
    QCOMPARE(set.addPolygon(0, {{10, 10}, {50, 50}}), -1);
    QCOMPARE(set.regionCount(0), 0);

    QVector<QPoint> many;
    for (int i = 0; i < 9000; ++i)
        many.append(QPoint(10 + i % 300, 10 + i / 300));
    // The 9000-point polygon is accepted but stored with 8095 parts.
    QCOMPARE(set.addPolygon(0, many), 0);
    QCOMPARE(set.region(0, 0).shape->partCount(), 8095);

    // Starting at 1 because the polygon already holds index 0, this fills the detection to
    // kMaxRegions.
    for (int k = 1; k < CameraRegionSet::kMaxRegions; ++k)
        QCOMPARE(set.addRegion(0, rectangle(10, 10, 30, 30)), k);
    QVERIFY(set.isFull(0));
    QCOMPARE(set.addRegion(0, rectangle(10, 10, 30, 30)), -1);
    QCOMPARE(set.addPolygon(0, {{10, 10}, {50, 50}, {10, 50}}), -1);
    // Adding, polygons and copies are all refused once full, and the count stays at 50.
    QCOMPARE(set.copyRegion(0, 1, -1, {100, 100}), -1);
    QCOMPARE(set.regionCount(0), 50);
}

void TestCameraRegionSet::copyIsCentredOnThePointAndKeptInside()
{
    const SystemParameters p = defectOnly();
    CameraRegionSet set(0, VisibleCamera, &p);
    set.setImageSize(640, 480);
    // With no selection, no previous index and no regions, there is nothing to copy.
    QCOMPARE(set.copyRegion(0, -1, -1, {100, 100}), -1); // nothing to copy
    set.addRegion(0, rectangle(10, 10, 50, 30)); // 41 x 21
    set.addRegion(0, std::make_unique<Circle>(QRect(100, 100, 40, 40)));
    set.setOutN(0, 6);
    set.setSensitivity(0, 0, 77);

    // The 41 x 21 copy centred on (200,200) starts at 200 - 41/2 = 180 and 200 - 21/2 = 190.
    // Sensitivity and the output number carry over.
    QCOMPARE(set.copyRegion(0, 0, -1, {200, 200}), 2);
    QCOMPARE(set.region(0, 2).shape->rect(), QRect(180, 190, 41, 21));
    QCOMPARE(set.region(0, 2).sensitivity, 77);
    QCOMPARE(set.outN(2), 6);
    QVERIFY(set.region(0, 2).shape->isSelected());

    // No selection: the previously selected region; the copy is shifted back inside.
    QCOMPARE(set.copyRegion(0, -1, 1, {635, 2}), 3);
    const Circle &ring = static_cast<const Circle &>(*set.region(0, 3).shape);
    QCOMPARE(ring.rect(), QRect(598, 3, 40, 40));
    QCOMPARE(ring.centre(), QPoint(618, 23));
    QCOMPARE(set.region(0, 3).mask.cols, 40);
    // Neither: the last region.
    QCOMPARE(set.copyRegion(0, -1, 9, {300, 300}), 4);
    QCOMPARE(set.region(0, 4).shapeType, int(RingShape));
}

void TestCameraRegionSet::assignedCopyIsTheSameAndHasFittingMasks()
{
    const SystemParameters p = defectOnly();
    CameraRegionSet stored(3, VisibleCamera, &p), working(3, VisibleCamera, &p);
    stored.setImageSize(640, 480);
    working.setImageSize(640, 480);
    stored.addRegion(0, rectangle(10, 10, 200, 100));
    stored.addPolygon(1, {{10, 10}, {90, 10}, {50, 80}});
    stored.setOutN(0, 3);
    working.addRegion(0, std::make_unique<Circle>(QRect(10, 10, 20, 20)));
    QVERIFY(!working.sameAs(stored));

    working.assignFrom(stored);
    QVERIFY(working.sameAs(stored));
    // Corners (10,10)-(200,100) inclusive give a 191 x 91 mask, rebuilt on assignment.
    QCOMPARE(working.region(0, 0).mask.cols, 191);
    QCOMPARE(working.region(0, 0).mask.rows, 91);
    QCOMPARE(working.region(1, 0).shapeType, int(PolygonShape));

    // Moving a shape and changing an output number each make sameAs fail, so both are compared.
    working.moveRegion(0, 0, 5, 0);
    QVERIFY(!working.sameAs(stored));
    working.assignFrom(stored);
    working.setOutN(0, 4);
    QVERIFY(!working.sameAs(stored));
}

void TestCameraRegionSet::detectionRegionsFollowTheDetectionMode()
{
    SystemParameters p = defectOnly();
    CameraRegionSet set(0, VisibleCamera, &p);
    set.setImageSize(640, 480);
    addRectangles(set, 0, 2);
    addRectangles(set, 1, 3);

    // The set holds a pointer to p, so changing the mode here is seen without building a new set.
    // Mode 1 copies detection 0 into 2 and detection 1 into 3.
    p.detectionMode = 1;
    set.copyDetectionRegions();
    QCOMPARE(set.regionCount(2), 2);
    QCOMPARE(set.regionCount(3), 3);
    QVERIFY(set.region(3, 2).shape->sameAs(*set.region(1, 2).shape));
    QCOMPARE(set.region(3, 2).mask.size(), set.region(1, 2).mask.size());

    // Mode 0 copies detection 0 into detection 1, replacing its three regions with two.
    p.detectionMode = 0;
    set.copyDetectionRegions();
    QCOMPARE(set.regionCount(1), 2);

    // Under mode 3, detection 1 keeps its two regions even though detection 0 was emptied first.
    p.detectionMode = 3;
    set.deleteAllRegions(0);
    set.copyDetectionRegions();
    QCOMPARE(set.regionCount(1), 2);
}

void TestCameraRegionSet::slidersSetTheirPartOfTheWord()
{
    SystemParameters p = defectOnly();
    p.spotAlgorithmEnabled = 1;
    CameraRegionSet set(0, SimulatedCamera, &p);
    set.setImageSize(640, 480);
    set.addRegion(0, rectangle(10, 10, 50, 50));
    // Part 0 sets the low byte: the spot default 50 << 8 becomes 200 + (50 << 8). Part 1 then
    // replaces only the upper part.
    set.setMinWH(0, 0, 200, 0);
    QCOMPARE(set.region(0, 0).minWH, 200 + (50 << 8));
    set.setMinWH(0, 0, 7, 1);
    QCOMPARE(set.region(0, 0).minWH, 200 + (7 << 8));

    set.setFunction(0, 0, TemperatureFunction);
    set.setSensitivity(0, 0, -40, 0); // Low T
    // Sensitivity and minWH each hold two signed halves. Setting one half leaves the other as it
    // was.
    QCOMPARE(RegionValues::lowHalf(set.region(0, 0).sensitivity), -40);
    QCOMPARE(RegionValues::highHalf(set.region(0, 0).sensitivity), 1);
    set.setMinWH(0, 0, -100, 1); // compensation
    QCOMPARE(RegionValues::highHalf(set.region(0, 0).minWH), -100);
    QCOMPARE(RegionValues::lowHalf(set.region(0, 0).minWH), 90);
}

void TestCameraRegionSet::templatesLoadWithPlaceholderAndSizeChecks()
{
    // Slot 1 matches 64 x 48 single-channel. Slot 2 is one column narrow and slot 3 has four
    // channels, so both are rejected.
    QVERIFY(ImageFiles::write(DataFolders::templateFile(0, 0, 1), cv::Mat(48, 64, CV_8UC1, 7)));
    QVERIFY(ImageFiles::write(DataFolders::templateFile(0, 0, 2), cv::Mat(48, 63, CV_8UC1, 7)));
    QVERIFY(ImageFiles::write(DataFolders::templateFile(0, 0, 3), cv::Mat(48, 64, CV_8UC4)));

    TemplateSet set;
    // Slot 0 has no file and receives the placeholder, so two slots are valid.
    set.load(0, 0, 64, 48, false, 4);
    QCOMPARE(set.validCount(), 2);
    QVERIFY(set.isValid(0));
    QVERIFY(set.isValid(1));
    QVERIFY(!set.isValid(2)); // other width
    QVERIFY(!set.isValid(3)); // other bit depth
    QCOMPARE(set.slot(1).at<uchar>(47, 63), uchar(7));
    // Placeholder: 255 for 16 <= x <= 48 and 12 <= y <= 36.
    const cv::Mat &placeholder = set.slot(0);
    QCOMPARE(placeholder.at<uchar>(12, 16), uchar(255));
    QCOMPARE(placeholder.at<uchar>(36, 48), uchar(255));
    QCOMPARE(placeholder.at<uchar>(11, 16), uchar(0));
    QCOMPARE(placeholder.at<uchar>(36, 49), uchar(0));
    // 48 - 16 + 1 = 33 columns by 36 - 12 + 1 = 25 rows of 255.
    QCOMPARE(cv::countNonZero(placeholder), 33 * 25);

    // A colour slot gets the same bytes at its start; the rest stays 0.
    const cv::Mat colour = TemplateSet::placeholder(64, 48, CV_8UC4);
    QCOMPARE(colour.at<cv::Vec4b>(3, 0), cv::Vec4b(0, 0, 0, 0));
    // With four bytes per pixel, byte 16 of a row is pixel 4. The same 33 bytes per row are set,
    // so the non-zero byte count matches the grey slot.
    QCOMPARE(colour.at<cv::Vec4b>(3, 4), cv::Vec4b(255, 255, 255, 255)); // byte 16 of row 3
    QCOMPARE(cv::countNonZero(colour.reshape(1)), 33 * 25);
}

void TestCameraRegionSet::templatesAreStoredAndRemoved()
{
    cv::Mat frame(48, 64, CV_8UC1);
    cv::randu(frame, 0, 256);
    TemplateSet set;
    set.load(1, 1, 64, 48, false, 3);
    QVERIFY(set.store(0, frame));
    QVERIFY(set.store(2, frame));
    // A four-channel frame does not match a grey set, so store returns false and writes no file.
    QVERIFY(!set.store(1, cv::Mat(48, 64, CV_8UC4))); // wrong format: refused

    const QImage file(DataFolders::templateFile(1, 1, 0));
    QCOMPARE(file.format(), QImage::Format_Indexed8);
    // The stored file is 8-bit indexed with a grey palette, so index 200 maps to grey 200.
    QCOMPARE(file.color(200), qRgb(200, 200, 200));
    QCOMPARE(QDir("cammer22").entryList(QDir::Files | QDir::Hidden),
             (QStringList {"template0.bmp", "template2.bmp"}));

    TemplateSet reloaded;
    reloaded.load(1, 1, 64, 48, false, 3);
    QCOMPARE(reloaded.validCount(), 2);
    QCOMPARE(cv::norm(reloaded.slot(0), frame, cv::NORM_INF), 0.0);

    // Slot 0 cannot be removed; slot 2's file is deleted.
    QVERIFY(!reloaded.remove(0)); // slot 0 stays
    QVERIFY(reloaded.remove(2));
    QVERIFY(!reloaded.isValid(2));
    QVERIFY(!QFile::exists(DataFolders::templateFile(1, 1, 2)));

    cv::Mat colour(48, 64, CV_8UC4);
    cv::randu(colour, 0, 256);
    // Every pixel is made opaque before storing, and the reloaded image must then match exactly.
    colour.forEach<cv::Vec4b>([](cv::Vec4b &pixel, const int *) { pixel[3] = 255; });
    TemplateSet colourSet;
    colourSet.load(2, 0, 64, 48, true, 1);
    QVERIFY(colourSet.store(0, colour));
    TemplateSet colourReloaded;
    colourReloaded.load(2, 0, 64, 48, true, 1);
    QCOMPARE(cv::norm(colourReloaded.slot(0), colour, cv::NORM_INF), 0.0);
}

void TestCameraRegionSet::ignoreMaskOfAnotherSizeIsZeroed()
{
    QVERIFY(ImageFiles::write(DataFolders::ignoreMaskFile(0, 0), cv::Mat(40, 50, CV_8UC1, 9)));
    QVERIFY(ImageFiles::write(DataFolders::ignoreMaskFile(0, 1), cv::Mat(48, 64, CV_8UC1, 9)));
    const SystemParameters p;
    CameraRegionSet set(0, VisibleCamera, &p);
    set.setImageSize(64, 48);
    set.loadIgnoreMasks(2);
    // The 50 x 40 mask does not match the 64 x 48 image, so it is replaced by a zero mask of the
    // image size. The matching mask keeps its values.
    QCOMPARE(cv::countNonZero(set.ignoreMask(0)), 0);
    QCOMPARE(set.ignoreMask(0).size(), cv::Size(64, 48));
    QCOMPARE(cv::countNonZero(set.ignoreMask(1)), 64 * 48);
    // loadIgnoreMasks(2) loads indices 0 and 1 only; index 2 stays empty.
    QVERIFY(set.ignoreMask(2).empty());
}

QTEST_MAIN(TestCameraRegionSet)
#include "tst_cameraregionset.moc"
