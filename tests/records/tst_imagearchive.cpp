/*
 * Tests ImageArchive together with DataFolders inside a fresh WorkFolder. It covers folder and
 * file names, creating folders without touching existing files, and the format chosen for each
 * saved image. It also covers refusals that leave no file, the index picked for a new template,
 * listing and deleting templates, and test frames named after the Clock. Template ages are set
 * through file modification times, so the tests control which template counts as older.
 */
#include "base/clock.h"
#include "base/datafolders.h"
#include "records/imagearchive.h"
#include "recordtestsupport.h"

#include <QDir>
#include <QImage>
#include <QtTest>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

namespace {

// The 42 milliseconds appear in test frame names but not in alarm image names or template times.
const QDateTime kTaken(QDate(2024, 3, 2), QTime(8, 5, 9, 42));

cv::Mat greyRamp()
{
    // Column x holds grey level x, so all 256 levels occur and pixel values can be checked by
    // position.
    cv::Mat frame(4, 256, CV_8UC1);
    for (int x = 0; x < frame.cols; ++x)
        frame.col(x).setTo(x);
    return frame;
}

// The template files of camera 0, detection 0, written oldest first a minute apart.
void writeTemplates(const QStringList &oldestFirst)
{
    const QString folder = DataFolders::templateFolder(0, 0);
    QVERIFY(QDir().mkpath(folder));
    for (int i = 0; i < oldestFirst.size(); ++i) {
        const QString path = folder + '/' + oldestFirst.at(i);
        QVERIFY(ImageArchive::saveImage(path, greyRamp()));
        // Each file is a minute newer than the one before: the first is at 08:05:09, the second at
        // 08:06:09.
        QVERIFY(setModified(path, kTaken.addSecs(60 * i)));
    }
}

} // namespace

class TestImageArchive : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void namesFoldersAndFiles();
    void createsMissingFoldersOnly();
    void savesImagesInTheirFormat();
    void refusesWhatItCannotSave_data();
    void refusesWhatItCannotSave();
    void picksTheIndexOfANewTemplate_data();
    void picksTheIndexOfANewTemplate();
    void listsAndDeletesTemplates();
    void savesTestFramesByTime();

private:
    std::unique_ptr<WorkFolder> m_folder;
};

void TestImageArchive::init()
{
    m_folder = std::make_unique<WorkFolder>();
    QVERIFY(m_folder->isValid());
}

void TestImageArchive::cleanup()
{
    Clock::reset();
    m_folder.reset();
}

void TestImageArchive::namesFoldersAndFiles()
{
    // Camera 1, detection 2 on screen.
    QCOMPARE(DataFolders::templateFolder(0, 1), QStringLiteral("cammer12"));
    QCOMPARE(DataFolders::alarmFolder(0, 1, false),
             QStringLiteral("alarmimage/camera1/detect2/NG"));
    QCOMPARE(DataFolders::alarmFolder(7, 7, true), QStringLiteral("alarmimage/camera8/detect8/OK"));
    QCOMPARE(DataFolders::testFrameFolder(2, 0), QStringLiteral("originalimage/cammer31"));
    QCOMPARE(DataFolders::templateName(12), QStringLiteral("template12.bmp"));
    // The milliseconds are padded to three digits.
    QCOMPARE(DataFolders::testFrameName(kTaken), QStringLiteral("template20240302-080509-042.bmp"));
    QCOMPARE(DataFolders::alarmImageName(kTaken, 3), QStringLiteral("3_2024-03-02_08.05.09.jpg"));
    // With 0, the numeric prefix and its underscore are left out.
    QCOMPARE(DataFolders::alarmImageName(kTaken, 0), QStringLiteral("2024-03-02_08.05.09.jpg"));
}

void TestImageArchive::createsMissingFoldersOnly()
{
    // An existing folder with a template in it, which creating the folders must keep.
    QVERIFY(QDir().mkpath("cammer11"));
    QVERIFY(ImageArchive::saveImage("cammer11/template0.bmp", greyRamp()));

    QVERIFY(ImageArchive::createFolders(2));

    for (int camera = 0; camera < 2; ++camera) {
        // For 2 cameras, each of the 8 detections gets its four folders; camera index 2 gets none.
        for (int detection = 0; detection < 8; ++detection) {
            QVERIFY(QFileInfo(DataFolders::templateFolder(camera, detection)).isDir());
            QVERIFY(QFileInfo(DataFolders::alarmFolder(camera, detection, false)).isDir());
            QVERIFY(QFileInfo(DataFolders::alarmFolder(camera, detection, true)).isDir());
            QVERIFY(QFileInfo(DataFolders::testFrameFolder(camera, detection)).isDir());
        }
    }
    QVERIFY(!QFileInfo::exists(DataFolders::templateFolder(2, 0)));
    QVERIFY(QFileInfo::exists("cammer11/template0.bmp"));
}

void TestImageArchive::savesImagesInTheirFormat()
{
    // A grey frame: 8-bit indexed with the grey colour table.
    QVERIFY(ImageArchive::saveImage("grey.bmp", greyRamp()));
    const QImage grey("grey.bmp");
    QCOMPARE(grey.format(), QImage::Format_Indexed8);
    QCOMPARE(grey.colorCount(), 256);
    for (int i = 0; i < 256; ++i)
        QCOMPARE(grey.color(i), qRgb(i, i, i));
    QCOMPARE(grey.pixelIndex(200, 2), 200);

    // A colour frame (blue, green, red, zero): 32-bit.
    const cv::Mat colour(6, 8, CV_8UC4, cv::Scalar(10, 20, 30, 0));
    QVERIFY(ImageArchive::saveImage("colour.bmp", colour));
    const QImage read("colour.bmp");
    QCOMPARE(read.depth(), 32);
    // The colour Mat is in blue, green, red order, so Scalar(10, 20, 30, 0) reads back as red 30,
    // green 20, blue 10. The mask ignores alpha.
    QCOMPARE(read.pixel(3, 3) & 0xffffff, qRgb(30, 20, 10) & 0xffffff);

    // An alarm image: JPEG in colour.
    QVERIFY(ImageArchive::saveImage("alarm.jpg", taggedImage(77)));
    // The id 77 must survive JPEG compression.
    QCOMPARE(imageTag("alarm.jpg"), 77);
    QVERIFY(ImageArchive::saveImage("grey.jpg", greyRamp()));
    // A single-channel frame is written as a three-channel JPEG.
    QCOMPARE(cv::imread("grey.jpg", cv::IMREAD_UNCHANGED).channels(), 3);

    // Written through a hidden temporary: nothing else is left behind.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({"alarm.jpg", "colour.bmp", "grey.bmp", "grey.jpg"}));
}

void TestImageArchive::refusesWhatItCannotSave_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("empty");
    QTest::newRow("no image") << "empty.jpg" << true;
    QTest::newRow("unknown format") << "frame.tiff" << false;
    QTest::newRow("missing folder") << "nowhere/frame.bmp" << false;
}

void TestImageArchive::refusesWhatItCannotSave()
{
    QFETCH(QString, path);
    QFETCH(bool, empty);
    QString error;
    // Each row fails for a different reason: an empty Mat, an extension with no known format, or a
    // folder that does not exist.
    QVERIFY(!ImageArchive::saveImage(path, empty ? cv::Mat() : greyRamp(), &error));
    QVERIFY(error.contains(path));
    // Not even a hidden temporary remains after a refused save.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestImageArchive::picksTheIndexOfANewTemplate_data()
{
    QTest::addColumn<QStringList>("oldestFirst");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("deleted");

    QTest::newRow("empty folder") << QStringList() << 5 << 0 << QString();
    // Index 1 is unused here, and 1 is the expected result.
    QTest::newRow("first gap") << QStringList {"template0.bmp", "template2.bmp"} << 5 << 1
                               << QString();
    QTest::newRow("all used, first is oldest")
            << QStringList {"template0.bmp", "template3.bmp", "template1.bmp", "template4.bmp",
                            "template2.bmp"}
            << 5 << 3 << QString();
    QTest::newRow("all used") << QStringList {"template2.bmp", "template0.bmp", "template1.bmp",
                                              "template3.bmp", "template4.bmp"}
                              << 5 << 2 << QString();
    // template7 lies above maximum 3 and is expected to be deleted by the call, while the others
    // stay.
    QTest::newRow("leftover above the maximum")
            << QStringList {"template0.bmp", "template7.bmp", "template1.bmp", "template2.bmp"} << 3
            << 2 << "template7.bmp";
    // templateold.bmp carries no index and is expected to stay.
    QTest::newRow("other names are left alone")
            << QStringList {"templateold.bmp", "template0.bmp", "template1.bmp"} << 2 << 1
            << QString();
    QTest::newRow("maximum of one") << QStringList {"template0.bmp"} << 1 << -1 << QString();
}

void TestImageArchive::picksTheIndexOfANewTemplate()
{
    QFETCH(QStringList, oldestFirst);
    QFETCH(int, maximum);
    QFETCH(int, expected);
    QFETCH(QString, deleted);
    writeTemplates(oldestFirst);

    QCOMPARE(ImageArchive::nextTemplateIndex(0, 0, maximum), expected);

    // Every written file must survive except the one named in deleted.
    for (const QString &name : oldestFirst) {
        QCOMPARE(QFileInfo::exists(DataFolders::templateFolder(0, 0) + '/' + name),
                 name != deleted);
    }
}

void TestImageArchive::listsAndDeletesTemplates()
{
    writeTemplates({"template1.bmp", "template0.bmp"});
    QVERIFY(ImageArchive::saveImage("cammer11/ignorepoint.bmp", greyRamp()));

    // Entries come sorted by name, each with its modification time to the second. template0 was
    // written second, hence 08:06:09.
    QCOMPARE(ImageArchive::templateEntries(0, 0),
             QStringList(
                     {"template0.bmp 2024-03-02 08.06.09", "template1.bmp 2024-03-02 08.05.09"}));
    QCOMPARE(ImageArchive::templateTime(0, 0, 1), QStringLiteral("2024-03-02 08.05.09"));
    // No template2 exists, so the time is empty.
    QCOMPARE(ImageArchive::templateTime(0, 0, 2), QString());

    QVERIFY(ImageArchive::saveTemplate(0, 0, 0, greyRamp()));
    QVERIFY(ImageArchive::deleteTemplates(0, 0));
    // saveTemplate writes template0 again. deleteTemplates then removes the template files but
    // leaves ignorepoint.bmp.
    QCOMPARE(QDir("cammer11").entryList(QDir::Files | QDir::Hidden),
             QStringList {"ignorepoint.bmp"});
}

void TestImageArchive::savesTestFramesByTime()
{
    QVERIFY(!ImageArchive::saveAllAsTestImages());
    // One camera is enough for camera 0, detection 1's folder originalimage/cammer12.
    QVERIFY(ImageArchive::createFolders(1));
    Clock::setNow(kTaken);

    QVERIFY(ImageArchive::saveTestFrame(0, 1, greyRamp()));

    // The frame is named from the pinned Clock, milliseconds included, and saved as 8-bit indexed
    // because it is grey.
    const QImage frame("originalimage/cammer12/template20240302-080509-042.bmp");
    QCOMPARE(frame.format(), QImage::Format_Indexed8);
    QCOMPARE(frame.size(), QSize(256, 4));
}

QTEST_GUILESS_MAIN(TestImageArchive)
#include "tst_imagearchive.moc"
