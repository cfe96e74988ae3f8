#include "cycle/permitguard.h"

#include <QtTest>

// The IO thread's own hold on the permits: which edges withhold what, and what ends a hold.
class TestPermitGuard : public QObject
{
    Q_OBJECT

private slots:
    void edgeHolds_data();
    void edgeHolds();
    void stallHolds_data();
    void stallHolds();
    void holdsFollowTheEncoding();
};

namespace {

constexpr int kClamp = IoEncoding::kClampOutput;
constexpr int kEjector = IoEncoding::kEjectorOutput;
constexpr quint16 kMouldOpen = 1u << 0;

// A physical word with the given logical outputs withheld, all others idle.
quint32 word(const IoEncoding &encoding, std::initializer_list<int> withheld)
{
    quint32 physical = 0xFFFFFFFF;
    for (int o = 0; o < IoEncoding::kOutputs; ++o)
        physical = encoding.withOutput(physical, o, false);
    for (int o : withheld)
        physical = encoding.withOutput(physical, o, true);
    return physical;
}

PermitGuard::Rules clampOnMouldOpen(const IoEncoding &encoding = IoEncoding())
{
    PermitGuard::Rules rules;
    rules.encoding = encoding;
    rules.edgeHolds[0] = 1u << kClamp;
    rules.stallHolds = 1u << kClamp | 1u << kEjector;
    return rules;
}

} // namespace

void TestPermitGuard::edgeHolds_data()
{
    QTest::addColumn<bool>("cycleSawEdge");
    QTest::addColumn<bool>("cycleWithholds");
    QTest::addColumn<bool>("edgesDone");
    QTest::addColumn<bool>("heldAfterCommit");

    // The cycle has not taken the word with the edge: whatever it commits is older than it.
    QTest::newRow("stale word releasing") << false << false << false << true;
    QTest::newRow("stale word withholding") << false << true << false << true;
    QTest::newRow("stale word, edges done") << false << false << true << true;
    // It took the edge and withholds the clamp itself: it has taken over.
    QTest::newRow("cycle took over") << true << true << false << false;
    // It took the edge but still gives the clamp (a confirmation still running): held.
    QTest::newRow("cycle still releasing") << true << false << false << true;
    // It decided the edge asks for nothing (stopped, or the edge did not last).
    QTest::newRow("edge asks nothing") << true << false << true << false;
}

void TestPermitGuard::edgeHolds()
{
    QFETCH(bool, cycleSawEdge);
    QFETCH(bool, cycleWithholds);
    QFETCH(bool, edgesDone);
    QFETCH(bool, heldAfterCommit);

    const IoEncoding encoding;
    PermitGuard guard;
    guard.setRules(clampOnMouldOpen());
    const quint32 released = word(encoding, {});
    guard.committed(released, 0, 0, false);

    // The machine's first report is where it stands: a mould already open is no edge.
    QVERIFY(!guard.inputReported(kMouldOpen, released));
    QCOMPARE(guard.heldOutputs(), quint16(0));
    QVERIFY(!guard.inputReported(0, released));
    // The mould opens under a released clamp: withheld at once.
    QVERIFY(guard.inputReported(kMouldOpen, released));
    QCOMPARE(guard.heldOutputs(), quint16(1u << kClamp));
    QCOMPARE(guard.outgoing(released), word(encoding, {kClamp}));
    // Other inputs set no hold.
    QVERIFY(!guard.inputReported(kMouldOpen | 1u << 2, released));
    QCOMPARE(guard.edgeCount(), quint64(1));

    const quint64 seen = cycleSawEdge ? guard.edgeCount() : guard.edgeCount() - 1;
    const quint32 cycleWord = cycleWithholds ? word(encoding, {kClamp}) : released;
    guard.committed(cycleWord, seen, 0, edgesDone);
    QCOMPARE(guard.heldOutputs() != 0, heldAfterCommit);
    QCOMPARE(guard.outgoing(cycleWord) == word(encoding, {kClamp}),
             heldAfterCommit || cycleWithholds);
}

void TestPermitGuard::stallHolds_data()
{
    QTest::addColumn<QList<int>>("withheldAtStall");
    QTest::addColumn<bool>("holds");

    QTest::newRow("clamp given") << QList<int> {kEjector} << true;
    QTest::newRow("ejector given") << QList<int> {kClamp} << true;
    QTest::newRow("both given") << QList<int> {} << true;
    // Nothing is given that a stall could leave stale.
    QTest::newRow("both withheld") << QList<int> {kClamp, kEjector} << false;
}

void TestPermitGuard::stallHolds()
{
    QFETCH(QList<int>, withheldAtStall);
    QFETCH(bool, holds);

    const IoEncoding encoding;
    PermitGuard guard;
    guard.setRules(clampOnMouldOpen());
    quint32 cycleWord = word(encoding, {});
    for (int o : withheldAtStall)
        cycleWord = encoding.withOutput(cycleWord, o, true);
    guard.committed(cycleWord, 0, 0, false);

    QCOMPARE(guard.judgeStalled(cycleWord), holds);
    QCOMPARE(guard.stallCount(), quint64(holds ? 1 : 0));
    if (!holds)
        return;
    QCOMPARE(guard.outgoing(cycleWord), word(encoding, {kClamp, kEjector}));
    // One stall is one stall until the judging side steps again.
    QVERIFY(!guard.judgeStalled(cycleWord));
    QCOMPARE(guard.stallCount(), quint64(1));

    // A commit made before the stall was noticed keeps the hold...
    guard.committed(cycleWord, 0, 0, false);
    QCOMPARE(guard.outgoing(cycleWord), word(encoding, {kClamp, kEjector}));
    // ...the one after it hands the board the cycle's word again.
    guard.committed(cycleWord, 0, guard.stallCount(), false);
    QCOMPARE(guard.outgoing(cycleWord), cycleWord);

    guard.judgeStepped();
    QVERIFY(guard.judgeStalled(cycleWord));
    QCOMPARE(guard.stallCount(), quint64(2));
}

void TestPermitGuard::holdsFollowTheEncoding()
{
    // An inverted clamp output, the spare output repeating it, and the spare input standing in
    // for the mould-open input.
    IoEncoding encoding;
    encoding.outputInitialState[kClamp] = 0;
    encoding.output4UsedAs = kClamp + 1;
    encoding.input4UsedAs = 1;
    PermitGuard guard;
    guard.setRules(clampOnMouldOpen(encoding));
    const quint32 released = word(encoding, {});
    guard.committed(released, 0, 0, false);

    QVERIFY(!guard.inputReported(0, released));
    // Input 0 itself no longer counts; the spare input does.
    QVERIFY(!guard.inputReported(kMouldOpen, released));
    QVERIFY(guard.inputReported(kMouldOpen | 1u << IoEncoding::kSpareInput, released));
    const quint32 sent = guard.outgoing(released);
    QCOMPARE(sent, word(encoding, {kClamp}));
    QCOMPARE(sent & 1u, 1u);
    QCOMPARE(sent >> IoEncoding::kSpareOutput & 1u, 1u);
}

QTEST_APPLESS_MAIN(TestPermitGuard)
#include "tst_permitguard.moc"
