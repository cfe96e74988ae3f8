#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "boardfixture.h"
#include "cycle/controlport.h"

#include <QtTest>
#include <algorithm>
#include <chrono>

// The link between ControlPort and a simulated board over a real pseudo-terminal: what the
// board reports reaches the cycle, what the cycle commits reaches the board, and the link
// survives noise, silence, a hung GUI thread and a board that goes away.
class TestIoLink : public QObject
{
    Q_OBJECT

private slots:
    void commitReachesTheBoard();
    void inputsSurviveANoisyLine();
    void detectsASilentBoard();
    void watchdogPausesAndResumesTheExchange();
    void guardHoldsWhileTheGuiThreadStandsStill_data();
    void guardHoldsWhileTheGuiThreadStandsStill();
    void reportsAPortThatCannotBeOpened();
    void opensAPortThatAppearsLate();
    void linksOfOneNameInTwoFoldersReachTheirOwnBoards();
    void reopensWhenTheBoardComesBack();
    void stopReleasesThePort();
    void devicePathComesFromThePanelSettings();
};

namespace {

constexpr int kTimeoutMs = 10000;

bool openBoard(BoardFixture &fixture, int linkTimeoutMs = 200)
{
    QString error;
    if (fixture.open(&error, linkTimeoutMs))
        return true;
    qWarning("no pseudo-terminal: %s", qPrintable(error));
    return false;
}

} // namespace

void TestIoLink::commitReachesTheBoard()
{
    BoardFixture fixture;
    QVERIFY(openBoard(fixture));
    QList<quint16> setOutputs;
    connect(&fixture.board(), &BoardSimulator::hostFrame, this,
            [&setOutputs](quint8 command, quint16 value) {
                if (command == IoProtocol::SetOutputs)
                    setOutputs << value;
            });
    ControlPort port(fixture.portSettings(), IoEncoding());
    port.start();

    // The link's first frame sets the outputs: every one idle but the clamp and ejector
    // permits, which stay withheld.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.board().outputs(), quint16(0x3FC), kTimeoutMs);
    QCOMPARE(setOutputs.first(), quint16(0xFFFC));

    // Built but not committed: the board keeps getting the committed word.
    port.setOutput(1, false);
    port.setOutput(2, true);
    const int sent = setOutputs.size();
    QTRY_VERIFY_WITH_TIMEOUT(setOutputs.size() >= sent + 3, kTimeoutMs);
    QCOMPARE(setOutputs.mid(sent).count(quint16(0xFFFC)), setOutputs.size() - sent);
    port.commitOutputs();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.board().outputs(), quint16(0x3FA), kTimeoutMs);
    QCOMPARE(setOutputs.last(), quint16(0xFFFA));
}

void TestIoLink::inputsSurviveANoisyLine()
{
    BoardFixture fixture;
    QVERIFY(openBoard(fixture));
    fixture.board().setNoise(0.4, 7);
    ControlPort port(fixture.portSettings(), IoEncoding());
    port.start();

    for (int cycle = 0; cycle < 5; ++cycle) {
        fixture.board().setInput(0, true);
        QVERIFY(QTest::qWaitFor([&] { return port.takeInputEdge(0); }, kTimeoutMs));
        fixture.board().setInput(0, false);
        QVERIFY(QTest::qWaitFor(
                [&] {
                    port.takeInputEdge(0);
                    return !port.isInputActive(0);
                },
                kTimeoutMs));
    }
    QVERIFY(fixture.board().answersDamaged() > 0);
}

void TestIoLink::detectsASilentBoard()
{
    BoardFixture fixture;
    QVERIFY(openBoard(fixture));
    ControlPort port(fixture.portSettings(), IoEncoding());
    QSignalSpy responding(&port, &ControlPort::sigBoardResponding);
    port.start();
    QTRY_COMPARE_WITH_TIMEOUT(responding.count(), 1, kTimeoutMs);
    QCOMPARE(responding.at(0).at(0).toBool(), true);

    fixture.board().setInput(0, true);
    QVERIFY(QTest::qWaitFor([&] { return port.takeInputEdge(0); }, kTimeoutMs));
    fixture.board().setSilent(true);
    QTRY_COMPARE_WITH_TIMEOUT(responding.count(), 2, kTimeoutMs);
    QCOMPARE(responding.at(1).at(0).toBool(), false);
    // The last reported inputs stay in force while the board is silent.
    QVERIFY(port.isInputActive(0));
    QVERIFY(!port.takeInputEdge(0));
    QVERIFY(port.isInputActive(0));

    fixture.board().setSilent(false);
    QTRY_COMPARE_WITH_TIMEOUT(responding.count(), 3, kTimeoutMs);
    QCOMPARE(responding.at(2).at(0).toBool(), true);
}

void TestIoLink::watchdogPausesAndResumesTheExchange()
{
    BoardFixture fixture;
    QVERIFY(openBoard(fixture));
    IoPortSettings settings = fixture.portSettings();
    settings.watchdogTimeoutMs = 400;
    ControlPort port(settings, IoEncoding());
    QSignalSpy linkChanges(&fixture.board(), &BoardSimulator::linkAliveChanged);
    port.start();
    // A stepping cycle keeps the exchange going.
    QTimer steps;
    connect(&steps, &QTimer::timeout, &port, &ControlPort::refreshWatchdog);
    steps.start(50);
    QTRY_VERIFY_WITH_TIMEOUT(fixture.board().linkAlive(), kTimeoutMs);
    // Polling goes on well past the watchdog time (two of them at 5 ms a poll).
    const quint64 start = fixture.board().framesReceived();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.board().framesReceived() > start + 160, kTimeoutMs);
    QCOMPARE(linkChanges.count(), 1);

    // A hung GUI thread: the board hears nothing more and withholds its permits.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("polling paused")));
    steps.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.board().linkAlive(), kTimeoutMs);
    const quint64 framesWhilePaused = fixture.board().framesReceived();

    port.refreshWatchdog();
    QTRY_VERIFY_WITH_TIMEOUT(fixture.board().linkAlive(), kTimeoutMs);
    QVERIFY(fixture.board().framesReceived() > framesWhilePaused);
}

void TestIoLink::guardHoldsWhileTheGuiThreadStandsStill_data()
{
    QTest::addColumn<bool>("mouldOpens");
    QTest::addColumn<int>("stallLimitMs");
    // Bit o: output o withheld (its level is the inverse of its idle level 1).
    QTest::addColumn<quint16>("heldOutputs");

    // The machine opens the mould while the GUI thread stands still: the clamp at once.
    QTest::newRow("mould opens") << true << 60000 << quint16(0x1);
    // Nothing happens, but nothing could be judged either: both permits after the limit.
    QTest::newRow("judging stalls") << false << 300 << quint16(0x3);
}

void TestIoLink::guardHoldsWhileTheGuiThreadStandsStill()
{
    QFETCH(bool, mouldOpens);
    QFETCH(int, stallLimitMs);
    QFETCH(quint16, heldOutputs);

    BoardFixture fixture;
    QVERIFY(openBoard(fixture));
    // The board runs on a thread of its own, so that it goes on while this one stands still.
    QThread boardThread;
    BoardSimulator &board = fixture.board();
    board.moveToThread(&boardThread);
    boardThread.start();
    auto stopBoard = qScopeGuard([&] {
        QMetaObject::invokeMethod(
                &board, [&board] { board.moveToThread(QCoreApplication::instance()->thread()); },
                Qt::BlockingQueuedConnection);
        boardThread.quit();
        boardThread.wait();
    });
    QMutex framesMutex;
    QList<QPair<qint64, quint16>> outputFrames;
    connect(
            &board, &BoardSimulator::hostFrame, &board,
            [&](quint8 command, quint16 value, qint64 steadyNs) {
                QMutexLocker locker(&framesMutex);
                if (command == IoProtocol::SetOutputs)
                    outputFrames.append({steadyNs, value});
            },
            Qt::DirectConnection);
    const auto lastFrame = [&] {
        QMutexLocker locker(&framesMutex);
        return outputFrames.isEmpty() ? quint16(0) : outputFrames.last().second;
    };

    IoPortSettings settings = fixture.portSettings();
    settings.judgeStallLimitMs = stallLimitMs;
    ControlPort port(settings, IoEncoding());
    PermitGuard::Rules rules;
    rules.edgeHolds[0] = 1u << IoEncoding::kClampOutput;
    rules.stallHolds = 1u << IoEncoding::kClampOutput | 1u << IoEncoding::kEjectorOutput;
    port.setGuardRules(rules);
    QSignalSpy stalls(&port, &ControlPort::sigJudgeStalled);
    QTimer steps;
    connect(&steps, &QTimer::timeout, &port, &ControlPort::refreshWatchdog);
    steps.start(20);
    port.start();
    QTRY_VERIFY_WITH_TIMEOUT(port.inputsReported(), kTimeoutMs);
    port.takeInputLevels();

    // A verdict gave both permits.
    port.setOutput(IoEncoding::kClampOutput, false);
    port.setOutput(IoEncoding::kEjectorOutput, false);
    port.commitOutputs();
    QTRY_COMPARE_WITH_TIMEOUT(lastFrame(), quint16(0xFFFF), kTimeoutMs);

    if (mouldOpens)
        QMetaObject::invokeMethod(&board, [&board] { board.setInput(0, true); });
    if (!mouldOpens)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has not stepped")));
    const auto steadyNs = [] {
        return qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
    };
    const qint64 stillSince = steadyNs();
    // The fault itself: this thread, the one that judges, stands still.
    QThread::msleep(1500);
    const qint64 backAt = steadyNs();
    {
        // The board drove the withheld permits while this thread still stood.
        QMutexLocker locker(&framesMutex);
        const bool heldWhileStill = std::any_of(outputFrames.cbegin(), outputFrames.cend(),
                                                [&](const QPair<qint64, quint16> &f) {
                                                    return f.first > stillSince && f.first < backAt
                                                            && (~f.second & 0x3) == heldOutputs;
                                                });
        QVERIFY2(heldWhileStill, "the permits were not withheld while the GUI thread stood still");
    }
    QCOMPARE(~lastFrame() & 0x3, int(heldOutputs));

    if (mouldOpens) {
        // The cycle takes the edge; a word it made before that releases nothing.
        port.commitOutputs();
        QTest::qWait(100);
        QCOMPARE(~lastFrame() & 0x3, int(heldOutputs));
        QVERIFY(port.takeInputEdge(0));
        // It withholds the clamp itself at the cycle's start, then its verdict gives it.
        port.setOutput(IoEncoding::kClampOutput, true);
        port.commitOutputs();
        port.setOutput(IoEncoding::kClampOutput, false);
        port.commitOutputs();
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(stalls.count(), 1, kTimeoutMs);
        QVERIFY(stalls.at(0).at(0).toInt() >= stallLimitMs);
        port.stallHandled(port.stallCount());
        port.commitOutputs();
    }
    QTRY_COMPARE_WITH_TIMEOUT(lastFrame(), quint16(0xFFFF), kTimeoutMs);
}

void TestIoLink::reportsAPortThatCannotBeOpened()
{
    languageIndex = 1;
    QTemporaryDir dir;
    IoPortSettings settings;
    settings.devicePath = dir.filePath(QStringLiteral("noSuchPort"));
    settings.reopenIntervalMs = 20;
    ControlPort port(settings, IoEncoding());
    QSignalSpy errors(&port, &ControlPort::sigPortError);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot open")));
    port.start();
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, kTimeoutMs);
    QCOMPARE(errors.at(0).at(0).toString(),
             QStringLiteral("IO initialization failed!\nThe port %1 cannot be opened: No such file "
                            "or directory. Trying again.")
                     .arg(settings.devicePath));
}

// A USB serial adapter that comes up after the program: the port is tried again at the usual
// pace, the error goes once it opens, and the inputs flow.
void TestIoLink::opensAPortThatAppearsLate()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(BoardFixture::linkName());
    BoardFixture fixture;
    QVERIFY(openBoard(fixture));
    // The usual pace of retries; only the GUI thread's watchdog is out of the way.
    IoPortSettings settings;
    settings.devicePath = link;
    settings.watchdogTimeoutMs = 120000;
    ControlPort port(settings, IoEncoding());
    QSignalSpy errors(&port, &ControlPort::sigPortError);
    QSignalSpy opened(&port, &ControlPort::sigPortOpened);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot open")));
    port.start();
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, kTimeoutMs);
    QVERIFY(errors.at(0).at(0).toString().contains(link));

    QString error;
    QTimer::singleShot(2500, &port,
                       [&] { QVERIFY2(fixture.publish(link, &error), qPrintable(error)); });
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 30000);
    QCOMPARE(errors.count(), 1);
    fixture.board().setInput(2, true);
    QVERIFY(QTest::qWaitFor([&] { return port.takeInputEdge(2); }, kTimeoutMs));
    QVERIFY(fixture.board().linkAlive());
}

// The serial port locks a device by the name it is opened under. Two data folders that both
// name their board "./ttyIO" each reach their own board; a second link to one board is refused.
void TestIoLink::linksOfOneNameInTwoFoldersReachTheirOwnBoards()
{
    const auto restoreFolder =
            qScopeGuard([previous = QDir::currentPath()] { QDir::setCurrent(previous); });
    QTemporaryDir first;
    QTemporaryDir second;
    BoardFixture firstBoard;
    BoardFixture secondBoard;
    QVERIFY(openBoard(firstBoard) && openBoard(secondBoard));
    QString error;
    const QString name = BoardFixture::linkName();
    QVERIFY2(firstBoard.publish(QDir(first.path()).filePath(name), &error), qPrintable(error));
    QVERIFY2(secondBoard.publish(QDir(second.path()).filePath(name), &error), qPrintable(error));
    IoPortSettings settings = firstBoard.portSettings();
    settings.devicePath = QStringLiteral("./") + name;

    QVERIFY(QDir::setCurrent(first.path()));
    ControlPort firstPort(settings, IoEncoding());
    QSignalSpy firstOpened(&firstPort, &ControlPort::sigPortOpened);
    firstPort.start();
    QTRY_COMPARE_WITH_TIMEOUT(firstOpened.count(), 1, kTimeoutMs);

    QVERIFY(QDir::setCurrent(second.path()));
    ControlPort secondPort(settings, IoEncoding());
    QSignalSpy secondOpened(&secondPort, &ControlPort::sigPortOpened);
    secondPort.start();
    QTRY_COMPARE_WITH_TIMEOUT(secondOpened.count(), 1, kTimeoutMs);
    firstBoard.board().setInput(4, true);
    secondBoard.board().setInput(5, true);
    QVERIFY(QTest::qWaitFor([&] { return firstPort.takeInputEdge(4); }, kTimeoutMs));
    QVERIFY(QTest::qWaitFor([&] { return secondPort.takeInputEdge(5); }, kTimeoutMs));
    QVERIFY(!firstPort.isInputActive(5) && !secondPort.isInputActive(4));

    // The first board under its own name: the link holds it.
    settings.devicePath = firstBoard.devicePath();
    ControlPort sameBoard(settings, IoEncoding());
    QSignalSpy sameBoardErrors(&sameBoard, &ControlPort::sigPortError);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot open")));
    sameBoard.start();
    QTRY_COMPARE_WITH_TIMEOUT(sameBoardErrors.count(), 1, kTimeoutMs);
}

void TestIoLink::reopensWhenTheBoardComesBack()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(BoardFixture::linkName());
    QString error;
    auto fixture = std::make_unique<BoardFixture>();
    QVERIFY(openBoard(*fixture));
    QVERIFY2(fixture->publish(link, &error), qPrintable(error));
    IoPortSettings settings = fixture->portSettings();
    settings.devicePath = link;
    ControlPort port(settings, IoEncoding());
    QSignalSpy responding(&port, &ControlPort::sigBoardResponding);
    port.start();
    QTRY_COMPARE_WITH_TIMEOUT(responding.count(), 1, kTimeoutMs);

    fixture->close();
    QTRY_COMPARE_WITH_TIMEOUT(responding.count(), 2, kTimeoutMs);
    QCOMPARE(responding.last().at(0).toBool(), false);

    fixture = std::make_unique<BoardFixture>();
    QVERIFY(openBoard(*fixture));
    QVERIFY2(fixture->publish(link, &error), qPrintable(error));
    fixture->board().setInput(2, true);
    QVERIFY(QTest::qWaitFor([&] { return port.takeInputEdge(2); }, kTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(responding.last().at(0).toBool(), kTimeoutMs);
}

void TestIoLink::stopReleasesThePort()
{
    BoardFixture fixture;
    QVERIFY(openBoard(fixture));
    ControlPort first(fixture.portSettings(), IoEncoding());
    QSignalSpy firstResponding(&first, &ControlPort::sigBoardResponding);
    first.start();
    QTRY_COMPARE_WITH_TIMEOUT(firstResponding.count(), 1, kTimeoutMs);

    // A second link cannot have the port while the first holds it.
    ControlPort second(fixture.portSettings(), IoEncoding());
    QSignalSpy secondErrors(&second, &ControlPort::sigPortError);
    QSignalSpy secondResponding(&second, &ControlPort::sigBoardResponding);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot open")));
    second.start();
    QTRY_COMPARE_WITH_TIMEOUT(secondErrors.count(), 1, kTimeoutMs);

    first.stop();
    QVERIFY(secondResponding.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!secondResponding.isEmpty(), kTimeoutMs);
    QCOMPARE(secondResponding.last().at(0).toBool(), true);

    // A stopped link starts again once the port is free.
    second.stop();
    second.stop();
    first.start();
    QTRY_VERIFY_WITH_TIMEOUT(firstResponding.size() >= 2 && firstResponding.last().at(0).toBool(),
                             kTimeoutMs);
}

void TestIoLink::devicePathComesFromThePanelSettings()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QCOMPARE(IoPortSettings::fromPanel(2).devicePath, QStringLiteral("/dev/ttyS2"));
    QFile ini(QStringLiteral("panel.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("ioDevice=./ttyIO\n");
    ini.close();
    QCOMPARE(IoPortSettings::fromPanel(2).devicePath, QStringLiteral("./ttyIO"));
    QVERIFY(QDir::setCurrent(previous));
}

QTEST_GUILESS_MAIN(TestIoLink)
#include "tst_iolink.moc"
