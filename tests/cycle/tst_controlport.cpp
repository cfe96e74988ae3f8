/*
 * Tests how ControlPort turns ten logical outputs into physical levels through IoEncoding, when it
 * signals a change, how it reports input edges, and how it treats the spare input and the safety
 * door. The encoding tests use a port that is never started and read only pendingOutputs. The
 * other tests start a port on a BoardFixture's simulated board through startPort, wait for the
 * board's link, drive inputs with setInput and read them back with takeInputEdge and
 * isInputActive. Bit i of an output word is the level of output i+1.
 */
#include "boardfixture.h"
#include "cycle/controlport.h"

#include <QtTest>

namespace {

// Initial states of outputs 1..10 as ten digits.
IoEncoding encoding(const QString &initialStates, int output4UsedAs = 0, int input4UsedAs = 0,
                    int detectionMode = 0)
{
    // Character i sets output i+1's initial state: '1' is true, anything else is false. The string
    // must have at least kOutputs characters. For example, "0111111111" starts only output 1 at 0.
    IoEncoding result;
    for (int i = 0; i < IoEncoding::kOutputs; ++i)
        result.outputInitialState[size_t(i)] = initialStates.at(i) == QLatin1Char('1');
    result.output4UsedAs = output4UsedAs;
    result.input4UsedAs = input4UsedAs;
    result.detectionMode = detectionMode;
    return result;
}

// Bounds each wait for the board link, a report or an edge.
constexpr int kTimeoutMs = 10000;

// Logical output values to set, as (index, value) pairs.
using OutputCalls = QList<QPair<int, bool>>;

} // namespace

class TestControlPort : public QObject
{
    Q_OBJECT

private slots:
    void encodesOutputs_data();
    void encodesOutputs();
    void signalsOnlyChangedCommits();
    void reportsEachRisingEdgeOnce();
    void substitutesTheSpareInput_data();
    void substitutesTheSpareInput();
    void openingTheSafetyDoor_data();
    void openingTheSafetyDoor();
    void startsWithThePermitsWithheld_data();
    void startsWithThePermitsWithheld();

private:
    // A started port on a fresh simulated board; false when the board did not answer.
    bool startPort(BoardFixture &fixture, std::unique_ptr<ControlPort> &port,
                   const IoEncoding &encoding);
};

void TestControlPort::encodesOutputs_data()
{
    QTest::addColumn<QString>("initialStates");
    QTest::addColumn<int>("output4UsedAs");
    QTest::addColumn<OutputCalls>("calls");
    QTest::addColumn<int>("expected");

    // An idle output sits at its initial state, and an active one drives the opposite level. So
    // "1111111111" with output 0 active clears bit 0, giving 0x3FE.
    QTest::newRow("idle outputs at their initial states")
            << "1111111111" << 0 << OutputCalls {} << 0x3FF;
    QTest::newRow("withheld clamp with initial state 1 drives 0")
            << "1111111111" << 0 << OutputCalls {{0, true}} << 0x3FE;
    QTest::newRow("withheld clamp with initial state 0 drives 1")
            << "0111111111" << 0 << OutputCalls {{0, true}} << 0x3FF;
    QTest::newRow("released clamp with initial state 0 drives 0")
            << "0111111111" << 0 << OutputCalls {{0, true}, {0, false}} << 0x3FE;
    QTest::newRow("independent spare output")
            << "1111111111" << 0 << OutputCalls {{2, true}} << 0x3FB;
    QTest::newRow("alarm with initial state 0 repeated on the spare output")
            << "1101111111" << 3 << OutputCalls {{2, true}} << 0x3FF;
    // Output 10 active with initial state 1 clears bit 9, and the spare output (bit 3) copies that
    // level: 0x3FF - 0x200 - 0x8 = 0x1F7.
    QTest::newRow("spare output repeats output 10")
            << "1111111111" << 10 << OutputCalls {{9, true}} << 0x1F7;
    QTest::newRow("reset puts the spare output on the idle level it repeats")
            << "1111011111" << 5 << OutputCalls {} << 0x3E7;
    // Output 3 idles at 0, so at reset bits 2 and 3 are both 0: 0x3F3. Compare row 662, where the
    // active alarm drives both to 1.
    QTest::newRow("reset with the spare output repeating an alarm at idle 0")
            << "1101111111" << 3 << OutputCalls {} << 0x3F3;
    QTest::newRow("indexes outside 0..9 change nothing")
            << "1111111111" << 0 << OutputCalls {{10, true}, {-1, true}} << 0x3FF;
}

void TestControlPort::encodesOutputs()
{
    QFETCH(QString, initialStates);
    QFETCH(int, output4UsedAs);
    QFETCH(OutputCalls, calls);

    IoPortSettings settings;
    ControlPort port(settings, encoding(initialStates, output4UsedAs));
    // From every output idle; a new port withholds the permits (below).
    port.resetOutputs();
    for (const auto &call : calls)
        port.setOutput(call.first, call.second);

    QTEST(int(port.pendingOutputs() & 0x3FF), "expected");
    // Bits above the ten outputs never change.
    QCOMPARE(port.pendingOutputs() | 0x3FF, 0xFFFFFFFFu);
    for (int i = 0; i < IoEncoding::kOutputs; ++i)
        QCOMPARE(port.outputLevel(i), bool(port.pendingOutputs() & 1u << i));
}

void TestControlPort::startsWithThePermitsWithheld_data()
{
    QTest::addColumn<QString>("initialStates");
    QTest::addColumn<int>("output4UsedAs");
    QTest::addColumn<int>("expected");
    // 0x3FC clears bits 0 and 1, so outputs 1 and 2 start active. With the spare output repeating
    // output 1, bit 3 is cleared too: 0x3F4.
    QTest::newRow("initial states 1: clamp and ejector driven 0") << "1111111111" << 0 << 0x3FC;
    QTest::newRow("initial states 0: clamp and ejector driven 1") << "0011111111" << 0 << 0x3FF;
    QTest::newRow("spare output repeating the clamp") << "1111111111" << 1 << 0x3F4;
}

void TestControlPort::startsWithThePermitsWithheld()
{
    QFETCH(QString, initialStates);
    QFETCH(int, output4UsedAs);
    ControlPort port(IoPortSettings {}, encoding(initialStates, output4UsedAs));
    QTEST(int(port.pendingOutputs() & 0x3FF), "expected");
}

void TestControlPort::signalsOnlyChangedCommits()
{
    ControlPort port {IoPortSettings(), IoEncoding()};
    QSignalSpy changes(&port, &ControlPort::sigIOChange);

    // Nothing has been set, so committing changes nothing and emits no signal.
    port.commitOutputs();
    QCOMPARE(changes.count(), 0);
    port.setOutput(0, false);
    // setOutput alone emits nothing; only a commit that changes a level does, and a repeated
    // commit emits no second signal.
    QCOMPARE(changes.count(), 0);
    port.commitOutputs();
    QCOMPARE(changes.count(), 1);
    port.commitOutputs();
    QCOMPARE(changes.count(), 1);
    port.setOutput(0, true);
    port.commitOutputs();
    QCOMPARE(changes.count(), 2);
}

bool TestControlPort::startPort(BoardFixture &fixture, std::unique_ptr<ControlPort> &port,
                                const IoEncoding &encoding)
{
    QString error;
    if (!fixture.open(&error)) {
        qWarning("no pseudo-terminal: %s", qPrintable(error));
        return false;
    }
    port = std::make_unique<ControlPort>(fixture.portSettings(), encoding);
    port->start();
    // Returns false if the board's link does not come alive within kTimeoutMs.
    return QTest::qWaitFor([&] { return fixture.board().linkAlive(); }, kTimeoutMs);
}

void TestControlPort::reportsEachRisingEdgeOnce()
{
    BoardFixture fixture;
    std::unique_ptr<ControlPort> port;
    QVERIFY(startPort(fixture, port, IoEncoding()));
    QSignalSpy inputChanges(port.get(), &ControlPort::sigInputChange);

    fixture.board().setInput(0, true);
    // The edge is handed out once; the next take returns false although the input is still active.
    QVERIFY(QTest::qWaitFor([&] { return port->takeInputEdge(0); }, kTimeoutMs));
    QVERIFY(port->isInputActive(0));
    QVERIFY(!port->takeInputEdge(0));
    QTRY_COMPARE_WITH_TIMEOUT(inputChanges.count(), 1, kTimeoutMs);

    // An input that stays active gives no second edge, whatever else changes.
    fixture.board().setInput(5, true);
    QTRY_VERIFY_WITH_TIMEOUT(inputChanges.count() == 2, kTimeoutMs);
    QVERIFY(!port->takeInputEdge(0));
    QVERIFY(port->takeInputEdge(5));

    // A falling level gives no edge. Rising again gives a new one.
    fixture.board().setInput(0, false);
    QTRY_VERIFY_WITH_TIMEOUT(inputChanges.count() == 3, kTimeoutMs);
    QVERIFY(!port->takeInputEdge(0));
    QVERIFY(!port->isInputActive(0));
    fixture.board().setInput(0, true);
    QVERIFY(QTest::qWaitFor([&] { return port->takeInputEdge(0); }, kTimeoutMs));

    // Inputs 8 and 9 are reported but give no edges.
    fixture.board().setInput(9, true);
    QVERIFY(QTest::qWaitFor(
            [&] {
                // Input 0's edge is taken while waiting, so only input 9's report ends the wait.
                port->takeInputEdge(0);
                return port->isInputActive(9);
            },
            kTimeoutMs));
    // Input 9 is active yet yields no edge.
    QVERIFY(!port->takeInputEdge(9));
}

void TestControlPort::substitutesTheSpareInput_data()
{
    QTest::addColumn<int>("input4UsedAs");
    QTest::addColumn<int>("edgeInput");

    // A value n from 1 to 3 makes input 3 stand in for input n-1; with 0, input 3 keeps its own
    // index.
    QTest::newRow("independent") << 0 << 3;
    QTest::newRow("stands in for the mould open end") << 1 << 0;
    QTest::newRow("stands in for the safety door") << 2 << 1;
    QTest::newRow("stands in for the ejector back end") << 3 << 2;
}

void TestControlPort::substitutesTheSpareInput()
{
    QFETCH(int, input4UsedAs);
    QFETCH(int, edgeInput);

    BoardFixture fixture;
    std::unique_ptr<ControlPort> port;
    QVERIFY(startPort(fixture, port, encoding(QStringLiteral("1111111111"), 0, input4UsedAs)));
    // The input stood in for is active on the board, yet only the spare input counts.
    QSignalSpy inputChanges(port.get(), &ControlPort::sigInputChange);
    if (input4UsedAs > 0)
        fixture.board().setInput(edgeInput, true);
    // Waits for the board's report only when an input is stood in for; its level must then give no
    // edge on that index.
    QTRY_VERIFY_WITH_TIMEOUT(input4UsedAs == 0 || inputChanges.count() == 1, kTimeoutMs);
    QVERIFY(!port->takeInputEdge(edgeInput));

    // Only the spare input's rise produces the edge, and it is reported under the index it stands
    // in for.
    fixture.board().setInput(3, true);
    QVERIFY(QTest::qWaitFor([&] { return port->takeInputEdge(edgeInput); }, kTimeoutMs));
    QCOMPARE(port->isInputActive(edgeInput), true);
}

void TestControlPort::openingTheSafetyDoor_data()
{
    QTest::addColumn<QString>("initialStates");
    QTest::addColumn<int>("output4UsedAs");
    QTest::addColumn<int>("detectionMode");
    QTest::addColumn<bool>("alarmActive");
    // Physical levels of outputs 3 and 4 after the door opened, and whether it was noticed.
    QTest::addColumn<bool>("alarmLevel");
    QTest::addColumn<bool>("spareLevel");
    QTest::addColumn<bool>("noticed");

    // In the physical levels, an alarm idling at 0 and active reads 1 until the door switches it
    // off to 0. An alarm idling at 1 and active already reads 0, so it stays on. Detection modes 1
    // and 2 leave both levels untouched and report no door.
    QTest::newRow("alarm at idle level 0 is switched off")
            << "1101111111" << 0 << 0 << true << false << true << true;
    QTest::newRow("alarm at idle level 1 stays on")
            << "1111111111" << 0 << 0 << true << false << true << true;
    QTest::newRow("alarm off stays off") << "1111111111" << 0 << 0 << false << true << true << true;
    QTest::newRow("repeating spare output follows the alarm off")
            << "1101111111" << 3 << 0 << true << false << false << true;
    QTest::newRow("custom process machines notice the door too")
            << "1101111111" << 0 << 3 << true << false << true << true;
    QTest::newRow("two-colour machines ignore the door")
            << "1101111111" << 0 << 1 << true << true << true << false;
    QTest::newRow("turntable machines ignore the door")
            << "1101111111" << 0 << 2 << true << true << true << false;
}

void TestControlPort::openingTheSafetyDoor()
{
    QFETCH(QString, initialStates);
    QFETCH(int, output4UsedAs);
    QFETCH(int, detectionMode);
    QFETCH(bool, alarmActive);

    BoardFixture fixture;
    std::unique_ptr<ControlPort> port;
    QVERIFY(startPort(fixture, port, encoding(initialStates, output4UsedAs, 0, detectionMode)));
    port->setOutput(IoEncoding::kAlarmOutput, alarmActive);
    // The alarm level must reach the board before the door is opened.
    port->commitOutputs();

    fixture.board().setInput(ControlPort::kSafetyDoorInput, true);
    QVERIFY(QTest::qWaitFor([&] { return port->takeInputEdge(ControlPort::kSafetyDoorInput); },
                            kTimeoutMs));
    // The door input's rise counts as an edge but not as the door opening.
    QVERIFY(!port->doorOpened());

    // The door input going inactive is what doorOpened reports.
    fixture.board().setInput(ControlPort::kSafetyDoorInput, false);
    // The door is noticed whichever input's edge the cycle asks for.
    QVERIFY(QTest::qWaitFor(
            [&] {
                port->takeInputEdge(0);
                return !port->isInputActive(1);
            },
            kTimeoutMs));
    QTEST(port->doorOpened(), "noticed");
    QTEST(port->outputLevel(IoEncoding::kAlarmOutput), "alarmLevel");
    QTEST(port->outputLevel(IoEncoding::kSpareOutput), "spareLevel");
    // What the door changed was committed and reaches the board.
    const quint16 expected = quint16(port->pendingOutputs() & 0x3FF);
    // The board's ten output bits must equal the port's pending word, showing that the door's
    // changes were committed.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.board().outputs(), expected, kTimeoutMs);

    // After clearing, the door flag stays off, and no edge is left on input 1.
    port->clearDoorOpened();
    QVERIFY(!port->takeInputEdge(1));
    QVERIFY(!port->doorOpened());
}

QTEST_GUILESS_MAIN(TestControlPort)
#include "tst_controlport.moc"
