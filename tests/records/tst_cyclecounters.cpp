/*
 * Tests how CycleCounters loads, saves and clears the counter file and its good copy, each test
 * inside a fresh WorkFolder. The counters object is one instance shared by every test, so each
 * test sets or reads back everything it checks. readsTheCounterFile places the main file and the
 * copy and pins the Clock, so a damaged file is kept aside under a known name. It then checks the
 * load outcome, the values, the notice and the kept file, and that a later CountWrite rewrites
 * both files while the kept file stays as it was. The other tests cover repeated damage within one
 * second, the exact written text, clearing and a failed write.
 */
#include "base/atomicfile.h"
#include "base/clock.h"
#include "base/globals.h"
#include "records/cyclecounters.h"
#include "records/operationrecord.h"
#include "recordtestsupport.h"

#include <QDir>
#include <QtTest>
#include <memory>

using Values = QVector<int>;
using Outcome = CycleCounters::LoadOutcome;
// Needed so the enum can serve as a QTest data column and pass through QFETCH.
Q_DECLARE_METATYPE(CycleCounters::LoadOutcome)

namespace {

// The order matches the file: each camera's cycles, then its NG cycles, then the two totals. With
// the 8 camera positions seen in writesTheExactFormat that makes 18 values, with the totals at 16
// and 17.
Values valuesOf(const CycleCounters &counters)
{
    Values values;
    for (int camera = 0; camera < kCameraPositions; ++camera)
        values << counters.cycles[camera] << counters.ngCycles[camera];
    return values << counters.totalCycles << counters.totalNgCycles;
}

// sequence(1) is 1, 2, … 18, so every position holds a distinct value and a misplaced one shows
// up.
Values sequence(int first)
{
    Values values;
    for (int i = 0; i < CycleCounters::kValueCount; ++i)
        values << first + i;
    return values;
}

// Each value is followed by one space; for example, {1, 2} gives "1 2 ", the form CountWrite
// produces.
QByteArray textOf(const Values &values)
{
    QByteArray text;
    for (int value : values)
        text += QByteArray::number(value) + ' ';
    return text;
}

// Puts content at path: "missing" for nothing, "directory" for a folder (which cannot be read
// as a file, as a file the program's user may not read).
void place(const QString &path, const QByteArray &content)
{
    if (content == "missing")
        return;
    if (content == "directory") {
        QVERIFY(QDir().mkpath(path + "/inside"));
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
}

QStringList keptAside()
{
    // Kept-aside files carry a ".damaged-" suffix after the file name. AllEntries and Hidden also
    // find a directory that was kept aside.
    return QDir().entryList({CycleCounters::fileName() + ".damaged-*"},
                            QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestCycleCounters : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readsTheCounterFile_data();
    void readsTheCounterFile();
    void keptFilesNeverReplaceEachOther();
    void writesTheExactFormat();
    void clearingRecordsAndSaves();
    void reportsAFailedWrite();

private:
    std::unique_ptr<WorkFolder> m_folder;
};

void TestCycleCounters::init()
{
    m_folder = std::make_unique<WorkFolder>();
    QVERIFY(m_folder->isValid());
    languageIndex = 1;
}

void TestCycleCounters::cleanup()
{
    // The Clock is reset and the record closed before the folder goes, so no pinned time or open
    // database carries into the next test.
    Clock::reset();
    OperationRecord::instance().close();
    m_folder.reset();
}

void TestCycleCounters::readsTheCounterFile_data()
{
    QTest::addColumn<QByteArray>("content"); // "missing" or "directory" as for place()
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<Values>("expected");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<bool>("damaged"); // to be kept aside

    const QByteArray none("missing");
    const Values zeros(CycleCounters::kValueCount, 0);
    const QByteArray copy = textOf(sequence(100));
    // The missing, empty and blank rows expect zeros even though the test first fills cycles with
    // 42, so every outcome replaces all values.
    QTest::newRow("missing") << none << none << zeros << Outcome::Missing << false;
    QTest::newRow("empty") << QByteArray("") << none << zeros << Outcome::Missing << false;
    QTest::newRow("blank") << QByteArray(" \n") << none << zeros << Outcome::Missing << false;
    QTest::newRow("as written") << textOf(sequence(1)) << none << sequence(1) << Outcome::Loaded
                                << false;
    QTest::newRow("other spacing") << textOf(sequence(1)).replace(' ', "\r\n  ") << none
                                   << sequence(1) << Outcome::Loaded << false;
    QTest::newRow("newer than the copy")
            << textOf(sequence(1)) << copy << sequence(1) << Outcome::Loaded << false;

    // Numbers out of their range are values, not damage.
    Values negative = sequence(1);
    negative[2] = 0;
    // " 3 " matches only the third value, camera index 1's cycles. The -1 loads as 0 and the
    // outcome stays Loaded.
    QTest::newRow("camera 2 cycles -1") << textOf(sequence(1)).replace(" 3 ", " -1 ") << none
                                        << negative << Outcome::Loaded << false;
    Values limits = sequence(1);
    limits[0] = 100000000;
    limits[1] = 0;
    limits[16] = 150000000;
    // The file reads "100000000 100000001 3 … 16 150000000 18". The values 100000000 and the total
    // 150000000 load unchanged, while 100000001 loads as 0.
    QTest::newRow("per-camera limit") << textOf(limits).replace(" 0 ", " 100000001 ") << none
                                      << limits << Outcome::Loaded << false;
    Values totals = sequence(1);
    totals[16] = 0;
    totals[17] = 0;
    QByteArray badTotals = textOf(sequence(1));
    // Replaces the totals 17 and 18 with 3000000000, which is beyond a 32-bit int, and with -5.
    // Both load as 0.
    badTotals.replace(" 17 18 ", " 3000000000 -5 ");
    QTest::newRow("totals beyond a counter")
            << badTotals << none << totals << Outcome::Loaded << false;
    Values huge = sequence(1);
    huge[0] = 0;
    // mid(1) drops the leading "1", so the twenty-digit number takes the first value's place and
    // loads as 0.
    QTest::newRow("beyond any integer") << "99999999999999999999" + textOf(sequence(1)).mid(1)
                                        << none << huge << Outcome::Loaded << false;

    QTest::newRow("missing, copy")
            << none << copy << sequence(100) << Outcome::RestoredFromCopy << false;
    QTest::newRow("empty, copy") << QByteArray("") << copy << sequence(100)
                                 << Outcome::RestoredFromCopy << false;

    const QByteArray garbage("\xff\xfe\x01 counts?\n");
    QTest::newRow("unparsable") << garbage << none << zeros << Outcome::Damaged << true;
    QTest::newRow("unparsable, copy")
            << garbage << copy << sequence(100) << Outcome::RestoredFromCopy << true;
    QTest::newRow("unreadable") << QByteArray("directory") << none << zeros << Outcome::Damaged
                                << true;
    QTest::newRow("unreadable, copy") << QByteArray("directory") << copy << sequence(100)
                                      << Outcome::RestoredFromCopy << true;
    // Three values instead of 18 count as damage, and the copy supplies the values.
    QTest::newRow("truncated") << QByteArray("5 1 7") << copy << sequence(100)
                               << Outcome::RestoredFromCopy << true;
    QTest::newRow("not a number") << textOf(sequence(1)).replace(" 2 ", " 2x ") << none << zeros
                                  << Outcome::Damaged << true;
    QTest::newRow("more than 18") << textOf(sequence(1)) + "99 98 " << none << zeros
                                  << Outcome::Damaged << true;
    // The copy "1 2 3" is truncated as well, so nothing is restored and all values are 0.
    QTest::newRow("damaged copy too")
            << garbage << QByteArray("1 2 3") << zeros << Outcome::Damaged << true;
}

void TestCycleCounters::readsTheCounterFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, copy);
    QFETCH(Values, expected);
    QFETCH(Outcome, outcome);
    QFETCH(bool, damaged);
    place(CycleCounters::fileName(), content);
    place(CycleCounters::goodCopyName(), copy);
    // With this time, the kept file is named count.txt.damaged-20261213-073005.
    Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(7, 30, 5)));
    if (damaged)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^count.txt is damaged"));
    else if (outcome == Outcome::RestoredFromCopy)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^count.txt is missing"));
    CycleCounters &counters = CycleCounters::instance();
    counters.cycles.fill(42); // left from before; a read replaces everything

    QCOMPARE(counters.CountRead(), outcome);

    QCOMPARE(valuesOf(counters), expected);
    const QString notice = counters.loadNotice();
    // A notice is shown exactly when the values were restored from the copy or the file was
    // damaged.
    QCOMPARE(notice.isEmpty(), outcome == Outcome::Loaded || outcome == Outcome::Missing);
    const QString kept = QStringLiteral("count.txt.damaged-20261213-073005");
    QCOMPARE(keptAside(), damaged ? QStringList {kept} : QStringList());
    if (damaged)
        QVERIFY2(notice.contains(kept), qPrintable(notice));
    // A restore also writes the copy's bytes back to the main file.
    if (outcome == Outcome::RestoredFromCopy)
        QCOMPARE(AtomicFile::read(CycleCounters::fileName()).value_or("missing"), copy);

    // Counting goes on without touching what was kept aside.
    ++counters.totalCycles;
    QVERIFY(counters.CountWrite());
    QCOMPARE(AtomicFile::read(CycleCounters::fileName()).value_or("missing"), counters.fileText());
    QCOMPARE(AtomicFile::read(CycleCounters::goodCopyName()).value_or("missing"),
             counters.fileText());
    // An unreadable file was a directory, and it is kept aside whole, with its inside folder.
    if (damaged && content == "directory") {
        QVERIFY(QFileInfo(kept + "/inside").isDir());
    } else if (damaged) {
        QFile keptFile(kept);
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), content);
    }
}

void TestCycleCounters::keptFilesNeverReplaceEachOther()
{
    // Both loads happen within the same second, so the second kept file gets the "-2" suffix
    // instead of replacing the first.
    Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(7, 30, 5)));
    CycleCounters &counters = CycleCounters::instance();
    const QList<QByteArray> damaged {"first damage", "second damage"};
    for (const QByteArray &content : damaged) {
        // The first load moved the damaged file aside, so this writes a new file in its place.
        place(CycleCounters::fileName(), content);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^count.txt is damaged"));
        QCOMPARE(counters.CountRead(), Outcome::Damaged);
    }

    const QStringList kept = keptAside();
    QCOMPARE(kept,
             QStringList(
                     {"count.txt.damaged-20261213-073005", "count.txt.damaged-20261213-073005-2"}));
    for (int i = 0; i < kept.size(); ++i)
        QCOMPARE(AtomicFile::read(kept.at(i)).value_or("missing"), damaged.at(i));
}

void TestCycleCounters::writesTheExactFormat()
{
    CycleCounters &counters = CycleCounters::instance();
    for (int camera = 0; camera < kCameraPositions; ++camera) {
        counters.cycles[camera] = 1000 + camera;
        counters.ngCycles[camera] = camera;
    }
    counters.totalCycles = 123456789;
    counters.totalNgCycles = 0;

    QVERIFY(counters.CountWrite());

    QCOMPARE(AtomicFile::read(CycleCounters::fileName()).value_or("missing"),
             QByteArray("1000 0 1001 1 1002 2 1003 3 1004 4 1005 5 1006 6 1007 7 123456789 0 "));
    QCOMPARE(AtomicFile::read(CycleCounters::goodCopyName()), counters.fileText());
    // Hidden is included so that a temporary left behind by the write would show up.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden),
             QStringList({"count.txt", "count.txt.good"}));
    const Values written = valuesOf(counters);
    counters.cycles.fill(0);
    // Reading the written file back must yield the same values.
    counters.CountRead();
    QCOMPARE(valuesOf(counters), written);
}

void TestCycleCounters::clearingRecordsAndSaves()
{
    CycleCounters &counters = CycleCounters::instance();
    counters.cycles.fill(9);
    counters.totalCycles = 9;
    // The record must be open because clearing also appends a line to it, which is checked below.
    QVERIFY(OperationRecord::instance().open());

    QVERIFY(counters.clearCounters());

    QCOMPARE(valuesOf(counters), Values(CycleCounters::kValueCount, 0));
    // Each of the 18 values is written as "0 ".
    QCOMPARE(AtomicFile::read(CycleCounters::fileName()).value_or("missing"),
             QByteArray("0 ").repeated(CycleCounters::kValueCount));
    QCOMPARE(recordTexts(OperationRecord::recordFile()).constLast(),
             QStringLiteral("The count has been cleared"));
}

void TestCycleCounters::reportsAFailedWrite()
{
    // Something in the way of the file: the write fails and says so, and the copy of the last
    // good save is left as it was.
    QVERIFY(QDir().mkpath(CycleCounters::fileName() + "/inside"));
    place(CycleCounters::goodCopyName(), textOf(sequence(1)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Counters not saved"));
    QVERIFY(!CycleCounters::instance().CountWrite());
    // The directory in the way is left in place and not replaced.
    QVERIFY(QFileInfo(CycleCounters::fileName()).isDir());
    QCOMPARE(AtomicFile::read(CycleCounters::goodCopyName()).value_or("missing"),
             textOf(sequence(1)));
}

QTEST_GUILESS_MAIN(TestCycleCounters)
#include "tst_cyclecounters.moc"
