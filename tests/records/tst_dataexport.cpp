/*
 * Tests DataExport. After a yes to its question, it gets a mount point from a callback, copies the
 * current data folder to a folder on the stick named after the Clock's time, deletes the copied
 * test frames, and runs sync and umount. init builds a temporary base holding a stick folder and
 * the bin-AOI data folder, which becomes the current directory. It fills the data folder with
 * archive folders, an operation record, a counter file, an alarm image, test frames and a
 * half-written file. ScriptedQuestions answers the questions, and RecordingCommands logs the
 * commands. runExport waits for the result and turns any unexpected progress or notice into -1, so
 * each test compares one value.
 */
#include "base/clock.h"
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "recordingcommands.h"
#include "records/dataexport.h"
#include "records/imagearchive.h"
#include "records/operationrecord.h"
#include "recordtestsupport.h"
#include "scriptedquestions.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

const QDateTime kExported(QDate(2024, 3, 2), QTime(8, 5, 9));
// The name of the export folder on the stick, formed from kExported.
const QString kStamp = QStringLiteral("2024-03-02_08.05.09");

// Files below folder, relative to it, hidden ones included.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
            && file.write(content) == content.size();
}

} // namespace

class TestDataExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void copiesTheFolderAndClearsTestFrames();
    void deletesNothingWhenACopyFails_data();
    void deletesNothingWhenACopyFails();
    void asksBeforeItExports_data();
    void asksBeforeItExports();

private:
    // The data folder keeps its own name below the stamped folder.
    QString stickCopy() const { return m_stick + '/' + kStamp + "/bin-AOI"; }
    DataExport::Result runExport(QList<QString> mountAnswers);

    std::unique_ptr<QTemporaryDir> m_base;
    QString m_data;
    QString m_stick;
    QString m_previous;
    std::unique_ptr<RecordingCommands> m_commands;
    ScriptedQuestions m_questions;
    int m_mounts = 0;
    QStringList m_testFrames;
    QStringList m_keptFrames;
};

void TestDataExport::init()
{
    m_previous = QDir::currentPath();
    m_base = std::make_unique<QTemporaryDir>();
    m_data = m_base->filePath("bin-AOI");
    m_stick = m_base->filePath("stick");
    QVERIFY(QDir().mkpath(m_data) && QDir().mkpath(m_stick) && QDir::setCurrent(m_data));
    m_commands = std::make_unique<RecordingCommands>();
    m_questions = ScriptedQuestions();
    m_mounts = 0;
    languageIndex = 1;
    // Two cameras and two detections are in use, which decides which test frames are cleared.
    cameraCount = 2;
    detectionCount = 2;
    Clock::setNow(kExported);

    QVERIFY(ImageArchive::createFolders(3));
    OperationRecord &record = OperationRecord::instance();
    QVERIFY(record.open());
    QVERIFY(record.InsertRecord("an event"));
    QVERIFY(writeFile("count.txt", "1 2 3 "));
    QVERIFY(writeFile("alarmimage/camera1/detect1/NG/2024-03-01_10.00.00.jpg", "jpeg"));
    m_testFrames = QStringList {"originalimage/cammer11/template1.bmp",
                                "originalimage/cammer22/template2.bmp"};
    // Camera 3 is not created and detection 3 is not in use: their frames stay.
    m_keptFrames = QStringList {"originalimage/cammer31/template3.bmp",
                                "originalimage/cammer13/template4.bmp"};
    // Each frame holds its own path as content, so a copy can be matched to its source.
    for (const QString &frame : m_testFrames + m_keptFrames)
        QVERIFY(writeFile(frame, frame.toUtf8()));
    // A file being written at this moment.
    QVERIFY(writeFile(".count.txt.a1b2c3.part", "1 2"));
}

void TestDataExport::cleanup()
{
    OperationRecord::instance().close();
    Clock::reset();
    m_commands.reset();
    QDir::setCurrent(m_previous);
    m_base.reset();
}

DataExport::Result TestDataExport::runExport(QList<QString> mountAnswers)
{
    // Each call counts as one mount attempt and hands out the next answer. An empty string means
    // no stick was found.
    DataExport exporter(m_questions, [this, mountAnswers]() mutable {
        ++m_mounts;
        return mountAnswers.isEmpty() ? QString() : mountAnswers.takeFirst();
    });
    QSignalSpy notices(&exporter, &DataExport::sigNotice);
    QSignalSpy progress(&exporter, &DataExport::sigProgress);
    QSignalSpy finished(&exporter, &DataExport::sigFinished);
    exporter.start();
    // The wait is limited to sixty seconds; a hang gives -1.
    if (!finished.wait(60000))
        return DataExport::Result(-1);
    const auto result = finished.first().first().value<DataExport::Result>();
    // A copy counts its files up to all of them; an export that never started shows none.
    if (result == DataExport::Exported
        && (progress.isEmpty() || progress.last().at(0) != progress.last().at(1)
            || progress.last().at(1).toInt() == 0))
        return DataExport::Result(-1);
    if ((result == DataExport::Cancelled || result == DataExport::NoStick) && !progress.isEmpty())
        return DataExport::Result(-1);
    // Only a successful export shows a notice. A failed one reports through critical log messages
    // instead, which deletesNothingWhenACopyFails expects.
    const QStringList expected = result == DataExport::Exported
            ? QStringList {text(Msg::ExportSucceeded)}
            : QStringList();
    QStringList shown;
    for (const QVariantList &notice : qAsConst(notices))
        shown << notice.at(0).toString();
    if (shown != expected)
        qWarning("unexpected notices: %s", qPrintable(shown.join(", ")));
    return shown == expected ? result : DataExport::Result(-1);
}

void TestDataExport::copiesTheFolderAndClearsTestFrames()
{
    m_questions.answers = {true};
    QStringList before = filesBelow(".");
    // The file being written is not copied, so it is left out of the expected list.
    before.removeAll(".count.txt.a1b2c3.part");

    QCOMPARE(runExport({m_stick}), DataExport::Exported);

    QCOMPARE(filesBelow(stickCopy()), before);
    for (const QString &file : before) {
        // Databases are checked through their last record, and test frames are checked below after
        // their deletion, so both are skipped here.
        if (!file.endsWith(".db") && !m_testFrames.contains(file))
            QCOMPARE(contentOf(stickCopy() + '/' + file), contentOf(file));
    }
    QCOMPARE(recordTexts(stickCopy() + "/RECORD.db").constLast(), QStringLiteral("an event"));
    for (const QString &frame : qAsConst(m_testFrames)) {
        QVERIFY2(!QFile::exists(frame), qPrintable(frame));
        QCOMPARE(contentOf(stickCopy() + '/' + frame), frame.toUtf8());
    }
    for (const QString &frame : qAsConst(m_keptFrames))
        QVERIFY2(QFile::exists(frame), qPrintable(frame));
    // Sync and umount run after the copy, in this order, and nothing else is run.
    QCOMPARE(m_commands->calls, QStringList({"sync", "umount " + m_stick}));
    // The record carries on after its connection was closed for the copy.
    QVERIFY(OperationRecord::instance().InsertRecord("after the export"));
}

void TestDataExport::deletesNothingWhenACopyFails_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("a directory in the way of a test frame") << "blocked";
    QTest::newRow("a damaged database") << "damaged";
}

void TestDataExport::deletesNothingWhenACopyFails()
{
    QFETCH(QString, fault);
    // In the blocked case, a directory at the stick path of the second test frame makes that copy
    // fail. In the damaged case, a .db file of 8192 'x' bytes stands in the RECORD folder.
    if (fault == QLatin1String("blocked"))
        QVERIFY(writeFile(stickCopy() + '/' + m_testFrames.at(1) + "/in-the-way", "x"));
    else
        QVERIFY(writeFile("RECORD/2024-03-01.db", QByteArray(8192, 'x')));
    m_questions.answers = {true};
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Export: "));
    // Both critical messages are expected; the test fails if either is not emitted.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("incomplete; nothing was deleted"));

    QCOMPARE(runExport({m_stick}), DataExport::Failed);

    for (const QString &frame : m_testFrames + m_keptFrames)
        QVERIFY2(QFile::exists(frame), qPrintable(frame));
    // The rest still went to the stick, which is unmounted all the same.
    QCOMPARE(contentOf(stickCopy() + "/count.txt"), QByteArray("1 2 3 "));
    QCOMPARE(m_commands->calls, QStringList({"sync", "umount " + m_stick}));
}

void TestDataExport::asksBeforeItExports_data()
{
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("stickAtSecondTry");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("mounts");

    // questions counts the questions asked, and mounts counts the calls to the mount callback.
    QTest::newRow("declined") << QList<bool> {false} << false << int(DataExport::Cancelled) << 1
                              << 0;
    QTest::newRow("no stick, no retry")
            << QList<bool> {true, false} << false << int(DataExport::NoStick) << 2 << 1;
    // Each of the two yes answers leads to a mount attempt that finds no stick, and the third
    // answer, no, ends the export.
    QTest::newRow("no stick, retried twice")
            << QList<bool> {true, true, false} << false << int(DataExport::NoStick) << 3 << 2;
    QTest::newRow("stick inserted on retry")
            << QList<bool> {true, true} << true << int(DataExport::Exported) << 2 << 2;
}

void TestDataExport::asksBeforeItExports()
{
    QFETCH(QList<bool>, answers);
    QFETCH(bool, stickAtSecondTry);
    QFETCH(int, result);
    QFETCH(int, questions);
    QFETCH(int, mounts);
    m_questions.answers = answers;

    // The first mount attempt finds no stick. The second finds one only in the row where the stick
    // is inserted.
    QCOMPARE(int(runExport({QString(), stickAtSecondTry ? m_stick : QString()})), result);

    QCOMPARE(m_questions.asked.size(), questions);
    // The first question asks whether to export; each later one follows a failed mount.
    QCOMPARE(m_questions.asked.at(0), text(Msg::ExportDataQuestion));
    for (int i = 1; i < questions; ++i)
        QCOMPARE(m_questions.asked.at(i), text(Msg::NoUsbStick));
    QCOMPARE(m_mounts, mounts);
    const bool exported = result == DataExport::Exported;
    QCOMPARE(QFileInfo::exists(stickCopy()), exported);
    // The test frame is deleted only by an export that completed.
    QCOMPARE(QFile::exists(m_testFrames.at(0)), !exported);
    QCOMPARE(m_commands->calls.isEmpty(), !exported);
}

QTEST_GUILESS_MAIN(TestDataExport)
#include "tst_dataexport.moc"
