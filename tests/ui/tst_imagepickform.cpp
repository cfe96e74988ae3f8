/*
 * Runs the area editor's image picker against real files. init fills a work folder with template
 * pictures and OK/NG record pictures, each with a modification time offset from one base time. It
 * then builds a form with two cameras and two detections on the template source, and connects
 * every form signal to a recorder. Each record keeps the signal, its value and the form's entries
 * at that moment, so a test can tell whether the list was rebuilt before the signal went out. The
 * tests check the listed entries and the marked buttons, and that taps emit signals while setters
 * and reload emit none.
 */
#include "base/datafolders.h"
#include "finger.h"
#include "ui/areaeditor/imagepickform.h"
#include "ui/areaeditor/imagepickform_list.h"
#include "workfolder.h"

#include <QDir>
#include <QListView>
#include <QPushButton>
#include <memory>

namespace {

// Base time of every written file; template entries show these times, so template10.bmp at +60 s
// reads "2024-03-02 08.06.09".
const QDateTime kTaken(QDate(2024, 3, 2), QTime(8, 5, 9));

// Writes a file of a few bytes (the browser only lists names) modified at the given time.
bool writeFile(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    // The && chain stops at the first failing step. Parent folders are made first, and the file is
    // flushed before its time is set, so no pending write lands after the modification time.
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
            && file.write("picture") > 0 && file.flush()
            && file.setFileTime(modified, QFileDevice::FileModificationTime);
}

QString templateFile(int camera, int detection, const QString &name)
{
    // Path of a template under the folder DataFolders gives for this camera and detection.
    return DataFolders::templateFolder(camera, detection) + '/' + name;
}

QString recordFile(int camera, int detection, bool ok, const QString &name)
{
    // ok picks the OK record folder (true) or the NG one (false) of the camera and detection.
    return DataFolders::alarmFolder(camera, detection, ok) + '/' + name;
}

// The buttons of the form that carry the "choose" mark.
QStringList chosenButtons(QWidget *form)
{
    QStringList chosen;
    for (QPushButton *button : form->findChildren<QPushButton *>()) {
        if (button->property("choose").toBool())
            chosen << button->objectName();
    }
    // Sorted so the comparison does not depend on the order in which findChildren returns the
    // buttons.
    chosen.sort();
    return chosen;
}

} // namespace

class TestImagePickForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsThePicturesOfTheChoice_data();
    void listsThePicturesOfTheChoice();
    void tapReportsTheChoice_data();
    void tapReportsTheChoice();
    void tapOnARowReportsIt();
    void eachSetterRelists();
    void reloadShowsNewPictures();
    void cameraButtonsFollowTheCount();

private:
    // Every signal of the form, in the order they came, with the list as it stood then.
    struct Emitted
    {
        QString signal;
        int value;
        // The form's entries when the signal arrived, showing whether the list had already been
        // rebuilt for the new choice.
        QStringList entries;
    };

    // Holds the test pictures; init creates it afresh for each test function and cleanup releases
    // it.
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<ImagePickForm> m_form;
    QList<Emitted> m_emitted;
};

void TestImagePickForm::initTestCase()
{
    Finger::useCjkFont();
}

void TestImagePickForm::init()
{
    m_folder = std::make_unique<WorkFolder>();
    QVERIFY(m_folder->isValid());
    // Name order is not age order: "template10.bmp" sorts before "template2.bmp".
    QVERIFY(writeFile(templateFile(0, 0, "template0.bmp"), kTaken));
    QVERIFY(writeFile(templateFile(0, 0, "template2.bmp"), kTaken.addSecs(120)));
    QVERIFY(writeFile(templateFile(0, 0, "template10.bmp"), kTaken.addSecs(60)));
    // Sits among the templates of camera 0, detection 0, but never appears in the template lists
    // below.
    QVERIFY(writeFile(templateFile(0, 0, "ignorepoint.bmp"), kTaken));
    // Offsets of one hour and one day make these list as 09.05.09 and 2024-03-03, so a wrong
    // folder shows in the time.
    QVERIFY(writeFile(templateFile(0, 1, "template0.bmp"), kTaken.addSecs(3600)));
    QVERIFY(writeFile(templateFile(1, 0, "template0.bmp"), kTaken.addDays(1)));
    // Record names carry their own time, and the modification times match them: 08:05:09 + 111 s =
    // 08:07:00.
    QVERIFY(writeFile(recordFile(0, 0, true, "2024-03-02_08.05.09.jpg"), kTaken));
    QVERIFY(writeFile(recordFile(0, 0, true, "2024-03-02_08.07.00.jpg"), kTaken.addSecs(111)));
    QVERIFY(writeFile(recordFile(0, 0, false, "3_2024-03-02_08.06.00.jpg"), kTaken.addSecs(51)));
    // Camera 1 gets an NG folder with no pictures, for the "empty NG record folder" row.
    QVERIFY(QDir().mkpath(DataFolders::alarmFolder(1, 0, false)));

    m_form = std::make_unique<ImagePickForm>();
    // With two cameras, camera index 2 stands for the "all cameras" button, as the data rows below
    // expect.
    m_form->setCameraCount(2);
    m_form->setDetectionNames({"成品", "模腔"});
    m_form->setSource(ImagePickForm::TemplateSource);
    m_form->setCamera(0);
    m_form->setDetection(0);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

    // m_emitted outlives each test function, so the previous function's records are dropped here,
    // after the setters above.
    m_emitted.clear();
    const auto record = [this](const QString &signal) {
        return [this, signal](int value) {
            // The entries are read inside the slot, as the editor does, so they show what the form
            // had listed before emitting.
            m_emitted.append({signal, value, m_form->entries()});
        };
    };
    connect(m_form.get(), &ImagePickForm::sourceChange, this, record("source"));
    connect(m_form.get(), &ImagePickForm::cameraChange, this, record("camera"));
    connect(m_form.get(), &ImagePickForm::detectChange, this, record("detect"));
    connect(m_form.get(), &ImagePickForm::imageChange, this, record("image"));
}

void TestImagePickForm::cleanup()
{
    // The form goes before the work folder it lists from.
    m_form.reset();
    m_folder.reset();
}

void TestImagePickForm::listsThePicturesOfTheChoice_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("camera");
    QTest::addColumn<int>("detection");
    QTest::addColumn<QStringList>("expected");

    // Plain string order puts template10 (+60 s, 08.06.09) before template2 (+120 s, 08.07.09).
    QTest::newRow("templates in name order") << int(ImagePickForm::TemplateSource) << 0 << 0
                                             << QStringList({"template0.bmp 2024-03-02 08.05.09",
                                                             "template10.bmp 2024-03-02 08.06.09",
                                                             "template2.bmp 2024-03-02 08.07.09"});
    QTest::newRow("templates of the second detection")
            << int(ImagePickForm::TemplateSource) << 0 << 1
            << QStringList({"template0.bmp 2024-03-02 09.05.09"});
    QTest::newRow("templates of the second camera")
            << int(ImagePickForm::TemplateSource) << 1 << 0
            << QStringList({"template0.bmp 2024-03-03 08.05.09"});
    // The live and recent-NG sources list nothing, even though camera 0 has pictures.
    QTest::newRow("live picture") << int(ImagePickForm::LiveSource) << 0 << 0 << QStringList();
    QTest::newRow("recent NG") << int(ImagePickForm::RecentNgSource) << 0 << 0 << QStringList();
    // Record entries are file names without ".jpg", newest first.
    QTest::newRow("OK records newest first")
            << int(ImagePickForm::OkRecordSource) << 0 << 0
            << QStringList({"2024-03-02_08.07.00", "2024-03-02_08.05.09"});
    QTest::newRow("NG records") << int(ImagePickForm::NgRecordSource) << 0 << 0
                                << QStringList({"3_2024-03-02_08.06.00"});
    QTest::newRow("empty NG record folder")
            << int(ImagePickForm::NgRecordSource) << 1 << 0 << QStringList();
    // Camera 2 with two cameras is "all cameras", which lists no records here.
    QTest::newRow("records of all cameras")
            << int(ImagePickForm::OkRecordSource) << 2 << 0 << QStringList();
    QTest::newRow("outside the editor") << int(ImagePickForm::NoSource) << 0 << 0 << QStringList();
}

void TestImagePickForm::listsThePicturesOfTheChoice()
{
    QFETCH(int, source);
    QFETCH(int, camera);
    QFETCH(int, detection);
    QFETCH(QStringList, expected);

    // Start from a choice that lists something, so that a setter that does not reload shows.
    m_form->setSource(ImagePickForm::OkRecordSource);
    QCOMPARE(m_form->entries().size(), 2);

    // Camera and detection are set before the source, so each of the three setters has a chance to
    // leave a stale list.
    m_form->setCamera(camera);
    m_form->setDetection(detection);
    m_form->setSource(source);

    QCOMPARE(m_form->entries(), expected);
    QCOMPARE(m_form->source(), source);
    QCOMPARE(m_form->camera(), camera);
    QCOMPARE(m_form->detection(), detection);
    // Camera buttons count from 1 and detection buttons from 0.
    QStringList marked {QString("camera_btn_%1").arg(camera + 1),
                        QString("detect_%1").arg(detection)};
    if (camera == 2)
        marked.first() = "camera_btn_all";
    const QStringList sources {"source_temp", "source_ontime", "source_last_ng", "source_record_ok",
                               "source_record_ng"};
    // The button for a source sits at the source's value, so 3 marks source_record_ok; a negative
    // source marks no source button.
    if (source >= 0)
        marked << sources.at(source);
    marked.sort();
    QCOMPARE(chosenButtons(m_form.get()), marked);

    QVERIFY2(m_emitted.isEmpty(), "setters report nothing");
}

void TestImagePickForm::tapReportsTheChoice_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<int>("listed");

    // Columns: the tapped button, the signal expected, its value, the buttons marked afterwards,
    // and how many entries were listed when the signal arrived.
    QTest::newRow("OK records") << "source_record_ok"
                                << "source" << 3
                                << QStringList({"camera_btn_1", "detect_0", "source_record_ok"})
                                << 2;
    QTest::newRow("live picture") << "source_ontime"
                                  << "source" << 1
                                  << QStringList({"camera_btn_1", "detect_0", "source_ontime"})
                                  << 0;
    QTest::newRow("second camera")
            << "camera_btn_2"
            << "camera" << 1 << QStringList({"camera_btn_2", "detect_0", "source_temp"}) << 1;
    QTest::newRow("all cameras") << "camera_btn_all"
                                 << "camera" << 2
                                 << QStringList({"camera_btn_all", "detect_0", "source_temp"}) << 0;
    QTest::newRow("cavity detection")
            << "detect_1"
            << "detect" << 1 << QStringList({"camera_btn_1", "detect_1", "source_temp"}) << 1;
    // Tapping the source already chosen still reports it, with the three templates listed.
    QTest::newRow("the chosen source again")
            << "source_temp"
            << "source" << 0 << QStringList({"camera_btn_1", "detect_0", "source_temp"}) << 3;
}

void TestImagePickForm::tapReportsTheChoice()
{
    QFETCH(QString, button);
    QFETCH(QString, signal);
    QFETCH(int, value);
    QFETCH(QStringList, chosen);
    QFETCH(int, listed);

    auto *tapped = m_form->findChild<QPushButton *>(button);
    QVERIFY(tapped);
    Finger::tap(tapped);

    // A tap emits exactly one of the four signals, even when it also rebuilds the list.
    QCOMPARE(m_emitted.size(), 1);
    QCOMPARE(m_emitted.first().signal, signal);
    QCOMPARE(m_emitted.first().value, value);
    // The editor reads the list of the new choice as soon as it hears of it.
    QCOMPARE(m_emitted.first().entries.size(), listed);
    QCOMPARE(chosenButtons(m_form.get()), chosen);
}

void TestImagePickForm::tapOnARowReportsIt()
{
    auto *list = m_form->findChild<QListView *>("imageInfoListView");
    QVERIFY(list);
    QCOMPARE(m_form->entries().size(), 3);
    // The third row; its height must equal the list's row height, so a tap at its centre lands on
    // it.
    const QRect row = list->visualRect(list->model()->index(2, 0));
    QCOMPARE(row.height(), ImagePickForm_List::kRowHeight);

    Finger::tap(list->viewport(), row.center());
    QCOMPARE(m_emitted.size(), 1);
    QCOMPARE(m_emitted.first().signal, QStringLiteral("image"));
    QCOMPARE(m_emitted.first().value, 2);
    QCOMPARE(m_form->currentImage(), 2);

    // Setting the row from code changes currentImage but emits nothing; -1 leaves no row chosen.
    m_form->setCurrentImage(0);
    QCOMPARE(m_form->currentImage(), 0);
    m_form->setCurrentImage(-1);
    QCOMPARE(m_form->currentImage(), -1);
    QCOMPARE(m_emitted.size(), 1);

    // A new choice lists other pictures: no row of the old list stays chosen.
    m_form->setCurrentImage(1);
    m_form->setSource(ImagePickForm::OkRecordSource);
    QCOMPARE(m_form->currentImage(), -1);
}

void TestImagePickForm::eachSetterRelists()
{
    QCOMPARE(m_form->entries().size(), 3);
    m_form->setDetection(1);
    QCOMPARE(m_form->entries().size(), 1);
    // Camera 1 has no template for detection 1, so the list empties; detection 0 then finds its
    // one template.
    m_form->setCamera(1);
    QCOMPARE(m_form->entries().size(), 0);
    m_form->setDetection(0);
    QCOMPARE(m_form->entries().size(), 1);
    m_form->setSource(ImagePickForm::OkRecordSource);
    // Camera 1 has no OK records. Lowering the count to one moves the camera back to 0, which has
    // two.
    QCOMPARE(m_form->entries().size(), 0);
    m_form->setCameraCount(1);
    QCOMPARE(m_form->entries().size(), 2);
    m_form->setDetectionNames({"一次", "二次", "三次"});
    // A third detection lists nothing. Cutting the names to one pulls detection 2 back to 0 and
    // its two OK records.
    m_form->setDetection(2);
    QCOMPARE(m_form->entries().size(), 0);
    m_form->setDetectionNames({"一次"});
    QCOMPARE(m_form->detection(), 0);
    QCOMPARE(m_form->entries().size(), 2);
    QVERIFY(m_emitted.isEmpty());
}

void TestImagePickForm::reloadShowsNewPictures()
{
    // Written after the form listed the templates, so the entries stay at three until reload.
    QVERIFY(writeFile(templateFile(0, 0, "template3.bmp"), kTaken.addDays(2)));
    QCOMPARE(m_form->entries().size(), 3);
    m_form->reload();
    // +2 days gives 2024-03-04, and "template3.bmp" sorts after "template2.bmp", so it comes last.
    QCOMPARE(m_form->entries().last(), QStringLiteral("template3.bmp 2024-03-04 08.05.09"));

    m_form->setCamera(1);
    m_form->setSource(ImagePickForm::NgRecordSource);
    QVERIFY(m_form->entries().isEmpty());
    // An NG record for camera 1, in the folder init left empty.
    QVERIFY(writeFile(recordFile(1, 0, false, "2024-03-04_08.05.09.jpg"), kTaken.addDays(2)));
    m_form->reload();
    QCOMPARE(m_form->entries(), QStringList({"2024-03-04_08.05.09"}));
    QVERIFY(m_emitted.isEmpty());
}

void TestImagePickForm::cameraButtonsFollowTheCount()
{
    // With three cameras a third camera button appears, and index 3 becomes "all cameras".
    m_form->setCameraCount(3);
    QCOMPARE(m_form->findChild<QPushButton *>("camera_btn_3")->text(), QStringLiteral("3号相机"));
    m_form->setCamera(3);
    QCOMPARE(m_form->findChild<QPushButton *>("camera_btn_all")->text(),
             QStringLiteral("全部相机"));

    // "All cameras" stays chosen under its new index; the button of the camera gone goes.
    m_form->setCameraCount(2);
    QCOMPARE(m_form->camera(), 2);
    QVERIFY(!m_form->findChild<QPushButton *>("camera_btn_3"));
    QVERIFY(chosenButtons(m_form.get()).contains("camera_btn_all"));

    m_form->setCamera(1);
    m_form->setCameraCount(1);
    // Camera 1 is out of range for one camera and falls back to 0, where the three templates are
    // listed again.
    QCOMPARE(m_form->camera(), 0);
    QCOMPARE(m_form->entries().size(), 3);

    // Replaced from the slot of its own tap, as the editor may do when the cameras change.
    connect(m_form.get(), &ImagePickForm::cameraChange, this,
            [this] { m_form->setCameraCount(2); });
    // New buttons are shown and laid out by the event loop, as on the panel.
    auto *all = m_form->findChild<QPushButton *>("camera_btn_all");
    QTRY_VERIFY(all->isVisible() && all->x() > 0);
    Finger::tap(all);
    QCOMPARE(m_form->camera(), 2);
    // The recorder was connected first in init, so it logs value 1, the "all cameras" index for
    // one camera. Only then does this slot raise the count to two, and the form moves the choice
    // to 2.
    QCOMPARE(m_emitted.size(), 1);
    QCOMPARE(m_emitted.first().value, 1);
}

QTEST_MAIN(TestImagePickForm)
#include "tst_imagepickform.moc"
