/*
 * Checks the operation-log lines that RegionChangeLog::lines builds when two camera region sets
 * are compared for one detection. Sets come either from region rows written into camera 0's table
 * in PARAM.db and loaded as at start-up, or from rectangles added directly. Each result is
 * compared with exact sentences that carry kPrefix. The global languageIndex picks Chinese or
 * English and is reset around every test, so one data row's language does not reach the next.
 */
#include "base/database.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "detect/cameraregionset.h"
#include "detect/clustomrect.h"
#include "detect/regionchangelog.h"
#include "tests/params/datafolder.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

const QString kPrefix = QStringLiteral("1号相机成品检测");

// New regions are defect regions with filter size 3 and alarm area 100.
SystemParameters defectOnly()
{
    SystemParameters p;
    p.defectAlgorithmEnabled = 1;
    p.filterSize = 3;
    p.alarmArea = 100;
    return p;
}

// Loads detection 0 of camera 0 from stored region rows, as the camera finds them at start.
bool loadRows(CameraRegionSet &set, const QStringList &rows)
{
    QSqlDatabase database = Database::open(QStringLiteral("PARAM.db"), nullptr, true);
    QSqlQuery query(database);
    const QString table = DataFolders::regionTable(0);
    // Clearing the table first keeps rows from an earlier call out of this set. The chained ok
    // short-circuits, so once one statement fails the later inserts are skipped.
    bool ok = Database::exec(query, QStringLiteral("delete from %1").arg(table));
    const auto insert = [&](const QString &name, const QString &value) {
        ok = ok
                && Database::exec(query, QStringLiteral("insert into %1 values(?, ?)").arg(table),
                                  {name, value});
    };
    // The detect0 row tells the loader how many ROI0-k rows follow; rows are numbered from 0, so a
    // single row gives detect0 = 1 and ROI0-0.
    insert(QStringLiteral("detect0"), QString::number(rows.size()));
    for (int k = 0; k < rows.size(); ++k)
        insert(QStringLiteral("ROI0-%1").arg(k), rows.at(k));
    // Success needs every statement to have run and loadRegions, fitting the shapes to a 640 by
    // 480 image, to return an empty result.
    return ok && set.loadRegions(640, 480, database).isEmpty();
}

std::unique_ptr<ROIInterface> rectangle(int x, int y)
{
    // Every rectangle is 40 by 30, so in the renumbering test only x tells the regions apart.
    return std::make_unique<ClustomRect>(QRect(x, y, 40, 30));
}

} // namespace

class TestRegionChangeLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addedAndRemovedRegionsAreDescribed_data();
    void addedAndRemovedRegionsAreDescribed();
    void changedRegionsNameWhatChanged_data();
    void changedRegionsNameWhatChanged();
    void deletingARegionRenumbersTheLaterOnes();

private:
    std::unique_ptr<DataFolder> m_folder;
    SystemParameters m_parameters = defectOnly();
};

void TestRegionChangeLog::init()
{
    m_folder = std::make_unique<DataFolder>();
    QVERIFY(m_folder->isValid());
    // Language 0 gives the Chinese sentences; English rows rely on cleanup to set it back.
    languageIndex = 0;
}

void TestRegionChangeLog::cleanup()
{
    languageIndex = 0;
    m_folder.reset();
}

void TestRegionChangeLog::addedAndRemovedRegionsAreDescribed_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("removed");

    // Stored rows: minWH sensitivity area function shape output, then the shape.
    QTest::newRow("defect rectangle")
            << 0 << "3 25 100 0 1 0 0 50 50 100 100"
            << "增加了矩形区域1，功能是缺陷检测，灵敏度为25，过滤尺寸为3，报警面积为100"
            << "删除了矩形区域1，功能是缺陷检测，灵敏度为25，过滤尺寸为3，报警面积为100";
    // 12800 is 50 * 256: the low byte 0 is read as the minimum grey and the next byte 50 as the
    // maximum. Sensitivity 80 and area 500 become the minimum and maximum area, and 1310770 packs
    // r 50 with inner radius 20.
    QTest::newRow("spot ring: the grey levels are the two low bytes")
            << 0 << "12800 80 500 1 4 0 0 300 200 1310770"
            << "增加了圆形区域1，功能是斑点检测，最小灰度为0，最大灰度为50，最小面积为80，最大面积"
               "为500"
            << "删除了圆形区域1，功能是斑点检测，最小灰度为0，最大灰度为50，最小面积为80，最大面积"
               "为500";
    // Function 3 on a three-point polygon: sensitivity 12 reads as search speed, area 14 as
    // precision and minWH 10 as least match.
    QTest::newRow("positioning polygon: the least match is minWH")
            << 0 << "10 12 14 3 2 0 3 10 10 90 10 50 80 "
            << "增加了多边形区域1，功能是目标定位，搜索速度为12，定位精度为14，最少匹配为10"
            << "删除了多边形区域1，功能是目标定位，搜索速度为12，定位精度为14，最少匹配为10";
    // Emissivity 90 with compensation -5, low alarm 80 of type 1, high alarm 120 with
    // reflection 20: each word holds two signed halves.
    QTest::newRow("temperature: both halves of every word")
            << 0 << "-327590 65616 1310840 9 1 0 0 50 50 100 100"
            << "增加了矩形区域1，功能是温度警报，低温警报为80，高温警报为120，发射率为90，"
               "温度类型为1，发射温度20，温度补偿-5"
            << "删除了矩形区域1，功能是温度警报，低温警报为80，高温警报为120，发射率为90，"
               "温度类型为1，发射温度20，温度补偿-5";
    // This function's sentence is its name only; the stored 3 25 100 values are not described.
    QTest::newRow("ignore area: the plain name") << 0 << "3 25 100 2 1 0 0 50 50 100 100"
                                                 << "增加了矩形区域1，功能是忽略区域"
                                                 << "删除了矩形区域1，功能是忽略区域";
    QTest::newRow("angle correction: the plain name") << 0 << "1 1 1 10 1 0 0 50 50 100 100"
                                                      << "增加了矩形区域1，功能是角度校正"
                                                      << "删除了矩形区域1，功能是角度校正";
    QTest::newRow("in English") << 1 << "3 25 100 2 4 0 0 300 200 50"
                                << "Added circle area 1, function is Ignore Area"
                                << "Deleted circle area 1, function is Ignore Area";
}

void TestRegionChangeLog::addedAndRemovedRegionsAreDescribed()
{
    QFETCH(int, language);
    QFETCH(QString, row);
    QFETCH(QString, added);
    QFETCH(QString, removed);
    languageIndex = language;
    CameraRegionSet empty(0, SimulatedCamera, &m_parameters);
    CameraRegionSet stored(0, SimulatedCamera, &m_parameters);
    QVERIFY(loadRows(stored, {row}));

    // From an empty set the stored region is reported as added; with the arguments swapped the
    // same region and parameters are reported as deleted.
    QCOMPARE(RegionChangeLog::lines(empty, stored, 0, kPrefix), QStringList {kPrefix + added});
    QCOMPARE(RegionChangeLog::lines(stored, empty, 0, kPrefix), QStringList {kPrefix + removed});
    // Another detection's regions are not this detection's change.
    QVERIFY(RegionChangeLog::lines(empty, stored, 1, kPrefix).isEmpty());
}

void TestRegionChangeLog::changedRegionsNameWhatChanged_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("line");

    const QString defect = "3 25 100 0 1 0 0 50 50 100 100";
    QTest::newRow("unchanged") << defect << defect << QString();
    // Moving x from 50 to 60, like growing the bottom from 100 to 120, gives one position sentence
    // without coordinates.
    QTest::newRow("moved") << defect << "3 25 100 0 1 0 0 60 50 110 100"
                           << "修改了矩形区域1，功能是缺陷检测，检测位置被修改";
    QTest::newRow("resized") << defect << "3 25 100 0 1 0 0 50 50 100 120"
                             << "修改了矩形区域1，功能是缺陷检测，检测位置被修改";
    // Only minWH 3 to 5 and sensitivity 25 to 30 differ; the line names sensitivity first,
    // following the function's text rather than the stored row.
    QTest::newRow("defect parameters, in the order of their text")
            << defect << "5 30 100 0 1 0 0 50 50 100 100"
            << "修改了矩形区域1，功能是缺陷检测缺陷检测，灵敏度从25改为30，最小尺寸从3改为5";
    QTest::newRow("defect alarm area and position")
            << defect << "3 25 300 0 1 0 0 60 50 110 100"
            << "修改了矩形区域1，功能是缺陷检测缺陷检测，面积从100改为300，检测位置被修改";
    // The old numbers are read as spot values: minWH 3 gives minimum grey 3 from its low byte and
    // maximum grey 0 from the next, and sensitivity 25 and area 100 become the areas, set against
    // the new 0, 50, 80 and 500.
    QTest::newRow("function changed: the new function's parameters as it reads them")
            << defect << "12800 80 500 1 1 0 0 50 50 100 100"
            << "修改了矩形区域1，功能从缺陷检测改为斑点检测斑点检测，最小灰度从3改为0，"
               "最大灰度从0改为50，最小面积从25改为80，最大面积从100改为500";
    QTest::newRow("spot maximum grey only")
            << "12800 80 500 1 1 0 0 50 50 100 100"
            << "15360 80 500 1 1 0 0 50 50 100 100"
            << "修改了矩形区域1，功能是斑点检测斑点检测，最大灰度从50改为60";
    QTest::newRow("positioning least match")
            << "10 10 10 3 1 0 0 50 50 100 100"
            << "20 10 10 3 1 0 0 50 50 100 100"
            << "修改了矩形区域1，功能是目标定位目标定位，最少匹配从10改为20";
    // 1966230 is 30 * 65536 + 150, so both halves of one stored word change and two changes are
    // named.
    QTest::newRow("temperature high alarm and reflection")
            << "90 65616 1310840 9 1 0 0 50 50 100 100"
            << "90 65616 1966230 9 1 0 0 50 50 100 100"
            << "修改了矩形区域1，功能是温度警报温度警报，高温警报从120改为150，反射温度从20改为30";
    QTest::newRow("similarity: the name only") << "3 80 100 6 1 0 0 50 50 100 100"
                                               << "3 90 100 6 1 0 0 50 50 100 100"
                                               << "修改了矩形区域1，功能是相似度";
    // The sentence names the new shape, a circle, and reports the change of shape as a change of
    // position.
    QTest::newRow("another shape") << defect << "3 25 100 0 4 0 0 75 75 25"
                                   << "修改了圆形区域1，功能是缺陷检测，检测位置被修改";
}

void TestRegionChangeLog::changedRegionsNameWhatChanged()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, line);
    CameraRegionSet old(0, SimulatedCamera, &m_parameters);
    CameraRegionSet now(0, SimulatedCamera, &m_parameters);
    QVERIFY(loadRows(old, {before}));
    QVERIFY(loadRows(now, {after}));
    // An empty text means no change: the list must be empty, not hold the prefix alone.
    const QStringList expected = line.isEmpty() ? QStringList() : QStringList {kPrefix + line};
    QCOMPARE(RegionChangeLog::lines(old, now, 0, kPrefix), expected);
}

void TestRegionChangeLog::deletingARegionRenumbersTheLaterOnes()
{
    CameraRegionSet stored(0, SimulatedCamera, &m_parameters);
    stored.setImageSize(640, 480);
    for (int k = 0; k < 5; ++k)
        QCOMPARE(stored.addRegion(0, rectangle(20 + 60 * k, 20)), k);
    CameraRegionSet working(0, SimulatedCamera, &m_parameters);
    working.assignFrom(stored);
    QVERIFY(RegionChangeLog::lines(stored, working, 0, kPrefix).isEmpty());

    // Removes index 2, the rectangle at x 140; the log then matches regions by number, not by
    // shape.
    QVERIFY(working.deleteRegion(0, 2));
    // Regions 4 and 5 are now numbers 3 and 4, each where another region was.
    const QString defect = "缺陷检测，灵敏度为25，过滤尺寸为3，报警面积为100";
    // Numbers 3 and 4 now hold the rectangles from x 200 and 260 where x 140 and 200 were, so both
    // count as moved; number 5 is left empty and is reported deleted with its old defect settings.
    QCOMPARE(RegionChangeLog::lines(stored, working, 0, kPrefix),
             (QStringList {kPrefix + "修改了矩形区域3，功能是缺陷检测，检测位置被修改",
                           kPrefix + "修改了矩形区域4，功能是缺陷检测，检测位置被修改",
                           kPrefix + "删除了矩形区域5，功能是" + defect}));
}

QTEST_GUILESS_MAIN(TestRegionChangeLog)
#include "tst_regionchangelog.moc"
