/*
 * Tests SaveFialImageThread, which takes images out of an AlarmImageQueue and writes them into
 * per-camera, per-detection NG or OK folders. It names each file by the clock time and reports
 * each through sigImageSaved. Most tests call writePending directly, which handles whatever is
 * pending and returns the number written. The burst test instead runs the writer on its own thread
 * with start and stop. Folder limits come from the ngImageRecords and okImageRecords parameters,
 * and the expected name lists rely on ImageArchive::alarmImages listing a folder newest first.
 */
#include "base/clock.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "params/systemparameters.h"
#include "records/imagearchive.h"
#include "records/savefialimagethread.h"
#include "recordtestsupport.h"

#include <QDir>
#include <QSet>
#include <QtTest>
#include <memory>

namespace {

// Frozen save time; files written while it holds are named 2024-03-02_08.05.09.jpg.
const QDateTime kSaved(QDate(2024, 3, 2), QTime(8, 5, 9));
// Pauses given to every writer that makeWriter builds; one test replaces them with the defaults.
const SaveFialImageThread::Pauses kNoPauses {0, 0, 1};

// One emission of sigImageSaved, kept in m_saved in arrival order.
struct Saved
{
    int camera;
    int detection;
    bool ok;
    QString path;
};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList namesIn(const QString &folder)
{
    QStringList names;
    for (const QFileInfo &file : ImageArchive::alarmImages(folder))
        names << file.fileName();
    return names;
}

} // namespace

class TestSaveFialImageThread : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keepsEachFolderWithinItsMaximum_data();
    void keepsEachFolderWithinItsMaximum();
    void writesAPassedRecheckBesideItsNgImage();
    void writesAnOkImageAloneToTheOkFolder();
    void keepsBothImagesOfOneSecond();
    void losesNothingInABurst();

private:
    void setMaxima(int ng, int ok);
    std::unique_ptr<SaveFialImageThread> makeWriter();

    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<AlarmImageQueue> m_queue;
    SystemParameters m_parameters;
    QList<Saved> m_saved;
};

void TestSaveFialImageThread::init()
{
    m_folder = std::make_unique<WorkFolder>();
    QVERIFY(m_folder->isValid());
    m_queue = std::make_unique<AlarmImageQueue>();
    m_saved.clear();
    // Two cameras with two detections each; createFolders below builds the folders for them.
    cameraCount = 2;
    detectionCount = 2;
    setMaxima(50, 50);
    QVERIFY(ImageArchive::createFolders(cameraCount));
    // Every file name in these tests follows from this instant unless a test resets the clock.
    Clock::setNow(kSaved);
}

void TestSaveFialImageThread::cleanup()
{
    Clock::reset();
    // The queue goes before the folder; each writer is local to its test and already destroyed.
    m_queue.reset();
    m_folder.reset();
}

void TestSaveFialImageThread::setMaxima(int ng, int ok)
{
    m_parameters.ngImageRecords = ng;
    m_parameters.okImageRecords = ok;
}

std::unique_ptr<SaveFialImageThread> TestSaveFialImageThread::makeWriter()
{
    auto writer = std::make_unique<SaveFialImageThread>(*m_queue, m_parameters);
    writer->setPauses(kNoPauses);
    // Collected on this thread whichever thread emits.
    connect(writer.get(), &SaveFialImageThread::sigImageSaved, this,
            [this](int camera, int detection, bool ok, const QString &path) {
                m_saved.append({camera, detection, ok, path});
            });
    return writer;
}

void TestSaveFialImageThread::keepsEachFolderWithinItsMaximum_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("keptOld");

    // Seven old files and a limit of 5: the new image plus the 4 newest old ones stay.
    QTest::newRow("7 files, maximum 5") << 5 << 7 << 4;
    QTest::newRow("room left") << 5 << 2 << 2;
    // Limit 1: only the new image is kept and all three old ones are removed.
    QTest::newRow("maximum 1") << 1 << 3 << 0;
    // Limit 0: nothing is written, a warning is logged, and the old files stay untouched.
    QTest::newRow("maximum 0 keeps nothing new") << 0 << 3 << 3;
}

void TestSaveFialImageThread::keepsEachFolderWithinItsMaximum()
{
    QFETCH(int, maximum);
    QFETCH(int, existing);
    QFETCH(int, keptOld);
    // Only the NG limit matters here, since every file goes to an NG folder.
    setMaxima(maximum, 50);
    const QString folder = DataFolders::alarmFolder(1, 0, false);
    QStringList oldNewestFirst;
    for (int i = 0; i < existing; ++i) {
        // Names sort the other way round from their times, so only the times can decide.
        const QString name = QStringLiteral("old%1.jpg").arg(i);
        QVERIFY(ImageArchive::saveImage(folder + '/' + name, taggedImage(i)));
        // File i is dated one day before kSaved minus i minutes, so old0 is the newest.
        QVERIFY(setModified(folder + '/' + name, kSaved.addDays(-1).addSecs(-60 * i)));
        oldNewestFirst << name;
    }
    auto writer = makeWriter();
    m_queue->store(1, 0, AlarmImageQueue::Ng, taggedImage(200));
    if (maximum < 1)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("keeps no images"));

    // Returns 1 for the written image, 0 when the limit is below 1.
    QCOMPARE(writer->writePending(), maximum < 1 ? 0 : 1);

    QStringList expected = oldNewestFirst.mid(0, keptOld);
    if (maximum >= 1)
        expected.prepend(QStringLiteral("2024-03-02_08.05.09.jpg"));
    QCOMPARE(namesIn(folder), expected);
    // Even when nothing was written, the slot is no longer pending.
    QVERIFY(!m_queue->isPending(1, 0, AlarmImageQueue::Ng));
}

void TestSaveFialImageThread::writesAPassedRecheckBesideItsNgImage()
{
    // The real clock and pauses: the pair must end up under two different names.
    Clock::reset();
    auto writer = makeWriter();
    writer->setPauses({});
    m_queue->noteFailedRegion(0, 1, 3);
    m_queue->noteFailedRegion(0, 1, 5); // only the first failed region counts
    m_queue->store(0, 1, AlarmImageQueue::Ng, taggedImage(10));
    m_queue->store(0, 1, AlarmImageQueue::Ok, taggedImage(20));

    QCOMPARE(writer->writePending(), 2);

    // A recheck that passed after an NG image goes into the NG folder beside it; the OK folder
    // stays empty.
    const QFileInfoList images = ImageArchive::alarmImages(DataFolders::alarmFolder(0, 1, false));
    QCOMPARE(images.size(), 2);
    QVERIFY(namesIn(DataFolders::alarmFolder(0, 1, true)).isEmpty());
    QCOMPARE(m_saved.size(), 2);
    // Signals arrive NG first; tags 10 and 20 show which image each file holds.
    QCOMPARE(m_saved.at(0).ok, false);
    QCOMPARE(imageTag(m_saved.at(0).path), 10);
    QCOMPARE(m_saved.at(1).ok, true);
    QCOMPARE(imageTag(m_saved.at(1).path), 20);
    for (const Saved &saved : qAsConst(m_saved)) {
        QCOMPARE(saved.camera, 0);
        QCOMPARE(saved.detection, 1);
        QVERIFY(QFileInfo(saved.path).isAbsolute());
        QVERIFY2(QFileInfo(saved.path).fileName().startsWith("3_"), qPrintable(saved.path));
    }
    // One second apart, the OK image second.
    QVERIFY(QFileInfo(m_saved.at(1).path).fileName() > QFileInfo(m_saved.at(0).path).fileName());

    // The region number went with the NG image.
    m_queue->store(0, 1, AlarmImageQueue::Ng, taggedImage(11));
    // Only the new NG image is pending.
    QCOMPARE(writer->writePending(), 1);
    QVERIFY(!QFileInfo(m_saved.constLast().path)
                     .fileName()
                     .contains(QRegularExpression(QStringLiteral("^\\d+_"))));
}

void TestSaveFialImageThread::writesAnOkImageAloneToTheOkFolder()
{
    auto writer = makeWriter();
    // The region noted for a lone OK image does not appear in its name, as the exact name below
    // shows.
    m_queue->noteFailedRegion(1, 1, 4);
    m_queue->store(1, 1, AlarmImageQueue::Ok, taggedImage(30));
    // Stored but not yet handed over: the writer leaves it.
    m_queue->store(1, 0, AlarmImageQueue::Ng, taggedImage(31), false);

    QCOMPARE(writer->writePending(), 1);

    QCOMPARE(namesIn(DataFolders::alarmFolder(1, 1, true)),
             QStringList {"2024-03-02_08.05.09.jpg"});
    QCOMPARE(m_saved.constFirst().ok, true);
    QVERIFY(namesIn(DataFolders::alarmFolder(1, 0, false)).isEmpty());

    // setPending hands the held image over, and the next writePending writes it.
    m_queue->setPending(1, 0, AlarmImageQueue::Ng);
    QCOMPARE(writer->writePending(), 1);
    QCOMPARE(imageTag(m_saved.constLast().path), 31);
}

void TestSaveFialImageThread::keepsBothImagesOfOneSecond()
{
    auto writer = makeWriter();
    for (int id : {40, 41, 42}) {
        m_queue->store(0, 0, AlarmImageQueue::Ng, taggedImage(id));
        // Each round writes one file, all within the same frozen second.
        QCOMPARE(writer->writePending(), 1);
    }
    const QString folder = DataFolders::alarmFolder(0, 0, false);
    // The first keeps the plain name and later ones get -2 and -3; sorted by name, "-" comes
    // before ".", so the plain one lists last.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             QStringList({"2024-03-02_08.05.09-2.jpg", "2024-03-02_08.05.09-3.jpg",
                          "2024-03-02_08.05.09.jpg"}));
    QCOMPARE(imageTag(folder + "/2024-03-02_08.05.09.jpg"), 40);
    QCOMPARE(imageTag(folder + "/2024-03-02_08.05.09-3.jpg"), 42);
}

void TestSaveFialImageThread::losesNothingInABurst()
{
    // 64 slots of 8 cameras by 8 detections, each with its own NG and OK folder.
    cameraCount = 8;
    detectionCount = 8;
    QVERIFY(ImageArchive::createFolders(cameraCount));
    // Limits above the 100 images, so no file is removed during the burst.
    setMaxima(200, 200);
    Clock::reset();
    auto writer = makeWriter();
    // The writer now runs on its own thread and picks up stores without writePending.
    writer->start();

    // The cycle's pace: a slot is refilled only once the writer has taken its last image.
    constexpr int kImages = 100;
    // Every image as first listed: a file listed before it was complete would differ later.
    QHash<QString, QByteArray> firstSeen;
    const auto inspectFolders = [&] {
        for (int camera = 0; camera < cameraCount; ++camera) {
            for (int detection = 0; detection < detectionCount; ++detection) {
                for (bool ok : {false, true}) {
                    for (const QFileInfo &file : ImageArchive::alarmImages(
                                 DataFolders::alarmFolder(camera, detection, ok))) {
                        if (!firstSeen.contains(file.filePath()))
                            firstSeen.insert(file.filePath(), contentOf(file.filePath()));
                    }
                }
            }
        }
    };
    for (int id = 0; id < kImages; ++id) {
        // Ids 0..63 fill every slot once with an NG image and ids 64..99 put OK images into slots
        // 0..35; id 70 gives pair 6, camera 0, detection 6, OK.
        const int pair = id % 64;
        const auto kind = id < 64 ? AlarmImageQueue::Ng : AlarmImageQueue::Ok;
        QTRY_VERIFY_WITH_TIMEOUT(!m_queue->isPending(pair / 8, pair % 8, kind), 20000);
        m_queue->store(pair / 8, pair % 8, kind, taggedImage(id, 320, 240));
        inspectFolders();
    }
    // QTRY macros run the event loop while waiting, which delivers the signals queued from the
    // writer thread into m_saved.
    QTRY_COMPARE_WITH_TIMEOUT(m_saved.size(), kImages, 60000);
    writer->stop();
    inspectFolders();

    // Exactly 100 distinct files were ever listed, one per image.
    QCOMPARE(firstSeen.size(), kImages);
    for (auto it = firstSeen.cbegin(); it != firstSeen.cend(); ++it)
        QVERIFY2(contentOf(it.key()) == it.value(),
                 qPrintable(it.key() + " was listed unfinished"));
    QSet<int> ids;
    QSet<int> expected;
    for (int id = 0; id < kImages; ++id) {
        // The tag in each signalled file identifies its image; together the tags must be 0..99,
        // each once.
        ids.insert(imageTag(m_saved.at(id).path));
        expected.insert(id);
    }
    QCOMPARE(ids, expected);
    // Nothing but finished images in the folders.
    QDirIterator it(QStringLiteral("alarmimage"), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    // Hidden files are walked too, so any file never listed as an image makes the test fail.
    while (it.hasNext()) {
        const QString file = it.next();
        QVERIFY2(firstSeen.contains(file), qPrintable(file));
    }
}

QTEST_GUILESS_MAIN(TestSaveFialImageThread)
#include "tst_savefialimagethread.moc"
