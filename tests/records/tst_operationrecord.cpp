/*
 * Checks the OperationRecord singleton against the files it leaves on disk. Each test opens it in
 * a fresh WorkFolder with the clock frozen by Clock::setNow, writes or rolls over lines, then
 * reads the record database back through recordLines or recordTexts. init wires the login level to
 * m_level through setLoginLevelSource, so a test sets the level of the next line just by changing
 * that field. The singleton outlives every test, so cleanup closes it before the folder goes. Day
 * changes, clearing and flushing are driven by moving the frozen clock and calling the record
 * directly.
 */
#include "base/atomicfile.h"
#include "base/clock.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "records/operationrecord.h"
#include "recordtestsupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// Noon on the record's first day; the day-change tests move one day on from here.
const QDateTime kNoon(QDate(2024, 3, 2), QTime(12, 0));

} // namespace

class TestOperationRecord : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void insertsLinesAsGiven_data();
    void insertsLinesAsGiven();
    void startsEveryNewFileWithTheAutomaticLine_data();
    void startsEveryNewFileWithTheAutomaticLine();
    void checksTheDay_data();
    void checksTheDay();
    void clearingKeepsArchivedDays();
    void reopensAfterFlushing();
    void dropsLinesWhenTheFileCannotBeOpened();

private:
    std::unique_ptr<WorkFolder> m_folder;
    // Level that the login source reports; the lambda reads it at each insert, so it can change
    // after open.
    int m_level = 0;
};

void TestOperationRecord::init()
{
    m_folder = std::make_unique<WorkFolder>();
    QVERIFY(m_folder->isValid());
    // Fixed global, so every row sees the same setting whatever an earlier test left.
    languageIndex = 1;
    m_level = 0;
    Clock::setNow(kNoon);
    // Installed anew before each test, so the lambda always reads this object's m_level.
    OperationRecord::instance().setLoginLevelSource([this] { return m_level; });
}

void TestOperationRecord::cleanup()
{
    // Closing first means the singleton holds no open database when m_folder is reset.
    OperationRecord::instance().close();
    Clock::reset();
    m_folder.reset();
}

void TestOperationRecord::insertsLinesAsGiven_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("levelText");

    // Levels 0 to 2 map to their own texts; line breaks, doubled quotes and non-Latin text must
    // come back unchanged.
    QTest::newRow("not logged in") << 0 << "The count has been cleared"
                                   << "Unlogged";
    QTest::newRow("primary, quote") << 1 << "Added cammer1 area 'O''Brien' 2"
                                    << "Primary";
    QTest::newRow("advanced, line break")
            << 2 << "Modify the system parameters:\r\nNG images 5 -> 7"
            << "Advanced";
    // Level 7 lies outside 0..2 and still reads "Unlogged"; the text, shaped like an SQL
    // statement, must be stored as plain text.
    QTest::newRow("statement text") << 7 << "x'); DROP TABLE RECORD; --"
                                    << "Unlogged";
    QTest::newRow("chinese") << 2 << QStringLiteral("1号相机、3号相机 报警") << "Advanced";
}

void TestOperationRecord::insertsLinesAsGiven()
{
    QFETCH(int, level);
    QFETCH(QString, line);
    QFETCH(QString, levelText);
    OperationRecord &record = OperationRecord::instance();
    QVERIFY(record.open());
    QSignalSpy recorded(&record, &OperationRecord::sigRecorded);
    m_level = level;
    // Moves the frozen clock to 08:05:09 on the same day, which the record writes as "08.05.09".
    Clock::setNow(QDateTime(kNoon.date(), QTime(8, 5, 9)));

    QVERIFY(record.InsertRecord(line));

    const QList<RecordLine> lines = recordLines(OperationRecord::recordFile());
    // Two lines, because a new file first gets the automatic line and then the inserted one.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).text, OperationRecord::firstLineText());
    QCOMPARE(lines.at(1).time, QStringLiteral("08.05.09"));
    QCOMPARE(lines.at(1).level, levelText);
    QCOMPARE(lines.at(1).text, line);
    QCOMPARE(recorded.size(), 1);
    // The signal carries the level text, the line and a third argument that is "operator" in every
    // row.
    QCOMPARE(recorded.at(0), QVariantList({levelText, line, QStringLiteral("operator")}));
}

void TestOperationRecord::startsEveryNewFileWithTheAutomaticLine_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("missing") << "missing";
    // A file cut off at its creation: SQLite sees an empty database.
    QTest::newRow("empty file") << "empty";
}

void TestOperationRecord::startsEveryNewFileWithTheAutomaticLine()
{
    QFETCH(QString, state);
    // For "empty" a zero-byte file is put in place before open; for "missing" nothing exists yet,
    // and both must end up alike.
    if (state == QLatin1String("empty"))
        QVERIFY(AtomicFile::write(OperationRecord::recordFile(), {}));

    OperationRecord &record = OperationRecord::instance();
    QVERIFY(record.open());
    QVERIFY(record.InsertRecord(QStringLiteral("first event")));

    const QList<RecordLine> lines = recordLines(OperationRecord::recordFile());
    QCOMPARE(lines.size(), 2);
    // The automatic line is stamped 00.00.00 with level "auto", not with the clock's time.
    QCOMPARE(lines.at(0).time, QStringLiteral("00.00.00"));
    QCOMPARE(lines.at(0).level, QStringLiteral("auto"));
    QCOMPARE(lines.at(0).text, QStringLiteral("自动条目,生成新的数据库"));
    QCOMPARE(lines.at(1).text, QStringLiteral("first event"));
    // Creating the file also writes the clock's day to the day file; value_or turns an unreadable
    // file into "missing", so the comparison fails visibly.
    QCOMPARE(AtomicFile::read(OperationRecord::dayFile()).value_or("missing"), "2024-03-02");
}

void TestOperationRecord::checksTheDay_data()
{
    QTest::addColumn<QByteArray>("dayText"); // "missing" for no "time.txt"
    QTest::addColumn<bool>("archiveExists");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("archivedAs");
    QTest::addColumn<QStringList>("currentTexts");
    QTest::addColumn<QByteArray>("dayAfter");

    const QString autoLine = OperationRecord::firstLineText();
    // Thirty seconds past midnight on the 3rd, so any stored day before the 3rd is a past day.
    const QDateTime nextMorning(QDate(2024, 3, 3), QTime(0, 0, 30));
    // The stored day equals today, so nothing moves and the day file stays as it was.
    QTest::newRow("same day") << QByteArray("2024-03-03") << false << nextMorning << QString()
                              << QStringList {"old line"} << QByteArray("2024-03-03");
    // Stored day is yesterday: the current file is archived under that day and restarts with only
    // the automatic line.
    QTest::newRow("after midnight")
            << QByteArray("2024-03-02") << false << nextMorning << "2024-03-02"
            << QStringList {autoLine} << QByteArray("2024-03-03");
    // The CRLF after the date is tolerated and the date alone is used.
    QTest::newRow("line end after the day")
            << QByteArray("2024-03-02\r\n") << false << nextMorning << "2024-03-02"
            << QStringList {autoLine} << QByteArray("2024-03-03");
    // The archive is named after the stored day, not the day before now, however many days passed.
    QTest::newRow("off for days") << QByteArray("2024-02-27") << false << nextMorning
                                  << "2024-02-27" << QStringList {autoLine}
                                  << QByteArray("2024-03-03");
    // An archive of the stored day already exists: it is left alone, nothing is archived, and the
    // current file keeps its old line with the automatic line after it.
    QTest::newRow("archive of that day exists")
            << QByteArray("2024-03-02") << true << nextMorning << QString()
            << QStringList {"old line", autoLine} << QByteArray("2024-03-03");
    // With no usable day in the file, nothing is archived and the day file is simply set to today.
    QTest::newRow("missing day file") << QByteArray("missing") << false << nextMorning << QString()
                                      << QStringList {"old line"} << QByteArray("2024-03-03");
    QTest::newRow("empty day file") << QByteArray("") << false << nextMorning << QString()
                                    << QStringList {"old line"} << QByteArray("2024-03-03");
    QTest::newRow("no date in day file")
            << QByteArray("yesterday") << false << nextMorning << QString()
            << QStringList {"old line"} << QByteArray("2024-03-03");
}

void TestOperationRecord::checksTheDay()
{
    QFETCH(QByteArray, dayText);
    QFETCH(bool, archiveExists);
    QFETCH(QDateTime, now);
    QFETCH(QString, archivedAs);
    QFETCH(QStringList, currentTexts);
    QFETCH(QByteArray, dayAfter);

    if (dayText != "missing") {
        // Written with QFile, not AtomicFile, so the exact bytes, line end included, reach the
        // disk.
        QFile day(OperationRecord::dayFile());
        QVERIFY(day.open(QIODevice::WriteOnly) && day.write(dayText) == dayText.size());
    }
    // The prepared file holds only "old line" and no automatic line, so an automatic line in
    // currentTexts shows the record wrote one.
    QVERIFY(writeRecordFile(OperationRecord::recordFile(), {QStringLiteral("old line")}));
    const QString existing = OperationRecord::archivedDayPath(QStringLiteral("2024-03-02"));
    if (archiveExists) {
        // The record folder may not exist before the record first archives, so it is made here.
        QVERIFY(QDir().mkpath(DataFolders::recordFolder()));
        QVERIFY(writeRecordFile(existing, {QStringLiteral("kept line")}));
    }

    Clock::setNow(now);
    OperationRecord &record = OperationRecord::instance();
    QVERIFY(record.open());
    // Called right after open with the clock already set, so it compares the stored day with now.
    record.startDayCheck();

    if (archivedAs.isEmpty()) {
        QCOMPARE(OperationRecord::archivedDays(),
                 archiveExists ? QStringList {"2024-03-02"} : QStringList());
    } else {
        QCOMPARE(OperationRecord::archivedDays(), QStringList {archivedAs});
        QCOMPARE(recordTexts(OperationRecord::archivedDayPath(archivedAs)),
                 QStringList {"old line"});
        // No rollback journal is left beside the current file once archiving has finished.
        QVERIFY(!QFile::exists(OperationRecord::recordFile() + "-journal"));
    }
    if (archiveExists)
        QCOMPARE(recordTexts(existing), QStringList {"kept line"});
    QCOMPARE(recordTexts(OperationRecord::recordFile()), currentTexts);
    QCOMPARE(AtomicFile::read(OperationRecord::dayFile()).value_or("missing"), dayAfter);
    // The record's in-memory day agrees with what the day file now holds.
    QCOMPARE(record.recordDay(), QString::fromLatin1(dayAfter));

    // The new day's lines go into the current file.
    QVERIFY(record.InsertRecord(QStringLiteral("new day")));
    QCOMPARE(recordTexts(OperationRecord::recordFile()).constLast(), QStringLiteral("new day"));
}

void TestOperationRecord::clearingKeepsArchivedDays()
{
    OperationRecord &record = OperationRecord::instance();
    QVERIFY(record.open());
    QVERIFY(record.InsertRecord(QStringLiteral("yesterday's event")));
    // One day later, SlotCheckDate archives the 2024-03-02 file before today's line goes in.
    Clock::setNow(kNoon.addDays(1));
    record.SlotCheckDate();
    QVERIFY(record.InsertRecord(QStringLiteral("today's event")));

    // ClearRecord empties the current file completely, automatic line included, but leaves
    // archived days.
    QVERIFY(record.ClearRecord());

    QVERIFY(recordTexts(OperationRecord::recordFile()).isEmpty());
    QCOMPARE(recordTexts(OperationRecord::archivedDayPath(QStringLiteral("2024-03-02"))),
             QStringList({OperationRecord::firstLineText(), "yesterday's event"}));
}

void TestOperationRecord::reopensAfterFlushing()
{
    OperationRecord &record = OperationRecord::instance();
    QVERIFY(record.open());
    QVERIFY(record.isOpen());
    // FLushAll closes the database, so isOpen turns false.
    record.FLushAll();
    QVERIFY(!record.isOpen());
    // Closed, the file can be moved like any other.
    QVERIFY(QFile::rename(OperationRecord::recordFile(), "moved.db"));
    QVERIFY(QFile::rename("moved.db", OperationRecord::recordFile()));

    // The insert reopens the file by itself, and the file still holds exactly one automatic line.
    QVERIFY(record.InsertRecord(QStringLiteral("after the flush")));
    QVERIFY(record.isOpen());
    QCOMPARE(recordTexts(OperationRecord::recordFile()),
             QStringList({OperationRecord::firstLineText(), "after the flush"}));
}

void TestOperationRecord::dropsLinesWhenTheFileCannotBeOpened()
{
    // A directory at the record file's path makes every open fail.
    QVERIFY(QDir().mkdir(OperationRecord::recordFile()));
    OperationRecord &record = OperationRecord::instance();
    QSignalSpy recorded(&record, &OperationRecord::sigRecorded);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("RECORD.db cannot be opened"));
    QVERIFY(!record.open());
    // InsertRecord tries to open again and logs the same warning, then returns false without
    // emitting sigRecorded.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("RECORD.db cannot be opened"));
    QVERIFY(!record.InsertRecord(QStringLiteral("lost")));
    QCOMPARE(recorded.size(), 0);
    // The failing record leaves the directory in place.
    QVERIFY(QFileInfo(OperationRecord::recordFile()).isDir());
}

QTEST_GUILESS_MAIN(TestOperationRecord)
#include "tst_operationrecord.moc"
