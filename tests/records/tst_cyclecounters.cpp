#include "base/atomicfile.h"
#include "base/globals.h"
#include "records/cyclecounters.h"
#include "records/operationrecord.h"
#include "recordtestsupport.h"

#include <QDir>
#include <QtTest>
#include <memory>

using Values = QVector<int>;

namespace {

Values valuesOf(const CycleCounters &counters)
{
    Values values;
    for (int camera = 0; camera < kCameraPositions; ++camera)
        values << counters.cycles[camera] << counters.ngCycles[camera];
    return values << counters.totalCycles << counters.totalNgCycles;
}

Values sequence(int first)
{
    Values values;
    for (int i = 0; i < CycleCounters::kValueCount; ++i)
        values << first + i;
    return values;
}

QByteArray textOf(const Values &values)
{
    QByteArray text;
    for (int value : values)
        text += QByteArray::number(value) + ' ';
    return text;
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
    OperationRecord::instance().close();
    m_folder.reset();
}

void TestCycleCounters::readsTheCounterFile_data()
{
    QTest::addColumn<QByteArray>("content"); // "missing" for no file
    QTest::addColumn<Values>("expected");

    const Values zeros(CycleCounters::kValueCount, 0);
    QTest::newRow("missing") << QByteArray("missing") << zeros;
    QTest::newRow("empty") << QByteArray("") << zeros;
    QTest::newRow("blank") << QByteArray(" \n") << zeros;
    QTest::newRow("as written") << textOf(sequence(1)) << sequence(1);
    QTest::newRow("other spacing") << textOf(sequence(1)).replace(' ', "\r\n  ") << sequence(1);

    Values negative = sequence(1);
    negative[2] = 0;
    QTest::newRow("camera 2 cycles -1") << textOf(sequence(1)).replace(" 3 ", " -1 ") << negative;

    Values limits = sequence(1);
    limits[0] = 100000000;
    limits[1] = 0;
    limits[16] = 150000000;
    QTest::newRow("per-camera limit") << textOf(limits).replace(" 0 ", " 100000001 ") << limits;

    Values totals = sequence(1);
    totals[16] = 0;
    totals[17] = 0;
    QByteArray badTotals = textOf(sequence(1));
    badTotals.replace(" 17 18 ", " 3000000000 -5 ");
    QTest::newRow("totals beyond a counter") << badTotals << totals;

    Values truncated(CycleCounters::kValueCount, 0);
    truncated[0] = 5;
    truncated[1] = 1;
    truncated[2] = 7;
    QTest::newRow("truncated") << QByteArray("5 1 7") << truncated;

    Values word = sequence(1);
    word[1] = 0;
    QTest::newRow("not a number") << textOf(sequence(1)).replace(" 2 ", " 2x ") << word;
    QTest::newRow("more than 18") << textOf(sequence(1)) + "99 98 " << sequence(1);
}

void TestCycleCounters::readsTheCounterFile()
{
    QFETCH(QByteArray, content);
    QFETCH(Values, expected);
    if (content != "missing") {
        QFile file(CycleCounters::fileName());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    CycleCounters &counters = CycleCounters::instance();
    counters.cycles.fill(42); // left from before; a read replaces everything

    counters.CountRead();

    QCOMPARE(valuesOf(counters), expected);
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
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList {"count.txt"});
    const Values written = valuesOf(counters);
    counters.cycles.fill(0);
    counters.CountRead();
    QCOMPARE(valuesOf(counters), written);
}

void TestCycleCounters::clearingRecordsAndSaves()
{
    CycleCounters &counters = CycleCounters::instance();
    counters.cycles.fill(9);
    counters.totalCycles = 9;
    QVERIFY(OperationRecord::instance().open());

    QVERIFY(counters.clearCounters());

    QCOMPARE(valuesOf(counters), Values(CycleCounters::kValueCount, 0));
    QCOMPARE(AtomicFile::read(CycleCounters::fileName()).value_or("missing"),
             QByteArray("0 ").repeated(CycleCounters::kValueCount));
    QCOMPARE(recordTexts(OperationRecord::recordFile()).constLast(),
             QStringLiteral("The count has been cleared"));
}

void TestCycleCounters::reportsAFailedWrite()
{
    // Something in the way of the file: the write fails and says so.
    QVERIFY(QDir().mkpath(CycleCounters::fileName() + "/inside"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Counters not saved"));
    QVERIFY(!CycleCounters::instance().CountWrite());
    QVERIFY(QFileInfo(CycleCounters::fileName()).isDir());
}

QTEST_GUILESS_MAIN(TestCycleCounters)
#include "tst_cyclecounters.moc"
