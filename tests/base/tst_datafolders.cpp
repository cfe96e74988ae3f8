/*
 * Pins the exact names DataFolders builds for camera template folders, masks, region tables, alarm
 * and test images, records and parameter groups, and checks that templateSlot and isTemplateFolder
 * parse template names back. Camera and detection are passed as zero-based indices but show in the
 * names as one-based digits, so templateFolder(2, 5) gives cammer36. The data rows build each name
 * up front, so the test function only compares two strings.
 */
#include "base/datafolders.h"

#include <QtTest>

// Stored data sets and the programs that read them rely on every name to the character.
class TestDataFolders : public QObject
{
    Q_OBJECT

private slots:
    void namesFoldersAndFiles_data();
    void namesFoldersAndFiles();
    void readsTemplateNamesBack_data();
    void readsTemplateNamesBack();
    void recognisesEveryTemplateFolderItNames();
};

void TestDataFolders::namesFoldersAndFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Each row stores the name already built next to its expected text, and a failing row is
    // reported under its description.
    const auto row = [](const char *what, const QString &name, const char *expected) {
        QTest::newRow(what) << name << QString::fromLatin1(expected);
    };
    row("template folder, first", DataFolders::templateFolder(0, 0), "cammer11");
    row("template folder, last", DataFolders::templateFolder(7, 7), "cammer88");
    row("template folder, camera 3", DataFolders::templateFolder(2, 5), "cammer36");
    row("template name, slot 0", DataFolders::templateName(0), "template0.bmp");
    row("template file", DataFolders::templateFile(0, 1, 0), "cammer12/template0.bmp");
    row("template file, slot 12", DataFolders::templateFile(7, 6, 12), "cammer87/template12.bmp");
    row("template filter", DataFolders::templateFilter(), "template*.bmp");
    row("ignore mask", DataFolders::ignoreMaskFile(0, 1), "cammer12/ignorepoint.bmp");
    row("ignore mask, camera 4", DataFolders::ignoreMaskFile(3, 0), "cammer41/ignorepoint.bmp");
    // Region tables take only the camera index and keep it zero-based: 0 gives cammer0 and 7 gives
    // cammer7.
    row("region table, first", DataFolders::regionTable(0), "cammer0");
    row("region table, last", DataFolders::regionTable(7), "cammer7");
    // The third argument picks OK over NG; camera and detection again show as index plus one, so
    // (2, 5) lands in camera3/detect6.
    row("alarm images, NG", DataFolders::alarmFolder(2, 5, false), "alarmimage/camera3/detect6/NG");
    row("alarm images, OK", DataFolders::alarmFolder(0, 0, true), "alarmimage/camera1/detect1/OK");
    row("test frames", DataFolders::testFrameFolder(0, 7), "originalimage/cammer18");
    row("test frames, camera 8", DataFolders::testFrameFolder(7, 0), "originalimage/cammer81");
    // The 7 milliseconds appear only in the test frame name, padded to 007; alarm image names stop
    // at the second.
    const QDateTime lastSecond(QDate(2025, 12, 31), QTime(23, 59, 58, 7));
    row("alarm image", DataFolders::alarmImageName(lastSecond, 0), "2025-12-31_23.59.58.jpg");
    // Region 0 leaves the alarm image name bare, while region 12 puts a 12_ prefix in front of the
    // time stamp.
    row("alarm image, region 12", DataFolders::alarmImageName(lastSecond, 12),
        "12_2025-12-31_23.59.58.jpg");
    row("test frame", DataFolders::testFrameName(lastSecond), "template20251231-235958-007.bmp");
    row("record days", DataFolders::recordFolder(), "RECORD");
    row("statistics", DataFolders::statisticsFolder(), "ResStatistics");
    row("groups", DataFolders::groupRoot(), "paraGroup");
    row("default group", DataFolders::defaultGroup(), "default");
    row("default group folder", DataFolders::defaultGroupFolder(), "paraGroup/default");
    row("named group", DataFolders::groupFolder(QStringLiteral("Mould 7")), "paraGroup/Mould 7");
    row("replay", DataFolders::replayFolder(), "replay");
    row("replay scene", DataFolders::replaySceneFile(), "replay/scene.txt");
}

void TestDataFolders::namesFoldersAndFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(name, expected);
}

void TestDataFolders::readsTemplateNamesBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("templateFolder");
    QTest::newRow("slot 0") << "template0.bmp" << 0 << false;
    QTest::newRow("slot 12") << "template12.bmp" << 12 << false;
    // A test frame shares the template prefix and the .bmp extension, but its dashed time stamp is
    // no slot number, so it parses to -1.
    QTest::newRow("test frame") << "template20240302-080509-042.bmp" << -1 << false;
    QTest::newRow("no slot") << "template.bmp" << -1 << false;
    // Only plain digits count as a slot: a sign, no digits at all or another extension all give
    // -1.
    QTest::newRow("signed slot") << "template+1.bmp" << -1 << false;
    QTest::newRow("other format") << "template1.png" << -1 << false;
    QTest::newRow("ignore mask") << "ignorepoint.bmp" << -1 << false;
    QTest::newRow("first folder") << "cammer11" << -1 << true;
    QTest::newRow("last folder") << "cammer88" << -1 << true;
    // A digit 9 in either place, a single digit, three digits or a leading path all stop a name
    // from counting as a template folder.
    QTest::newRow("detection 9") << "cammer19" << -1 << false;
    QTest::newRow("camera 9") << "cammer91" << -1 << false;
    QTest::newRow("region table") << "cammer1" << -1 << false;
    QTest::newRow("longer") << "cammer111" << -1 << false;
    QTest::newRow("in a path") << "old/cammer11" << -1 << false;
}

void TestDataFolders::readsTemplateNamesBack()
{
    QFETCH(QString, name);
    QFETCH(int, slot);
    QFETCH(bool, templateFolder);
    QCOMPARE(DataFolders::templateSlot(name), slot);
    QCOMPARE(DataFolders::isTemplateFolder(name), templateFolder);
}

// Parameter groups carry exactly the folders they recognise.
void TestDataFolders::recognisesEveryTemplateFolderItNames()
{
    for (int camera = 0; camera < 8; ++camera) {
        for (int detection = 0; detection < 8; ++detection)
            QVERIFY(DataFolders::isTemplateFolder(DataFolders::templateFolder(camera, detection)));
    }
    // One camera past the range builds a name that must no longer be recognised.
    QVERIFY(!DataFolders::isTemplateFolder(DataFolders::templateFolder(8, 0)));
    // 99 shows that slot numbers with more than one digit survive the round trip too.
    for (int slot : {0, 1, 99})
        QCOMPARE(DataFolders::templateSlot(DataFolders::templateName(slot)), slot);
}

QTEST_APPLESS_MAIN(TestDataFolders)
#include "tst_datafolders.moc"
