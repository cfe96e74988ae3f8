/*
 * Tests the IO link protocol at three levels: the exact bytes IoFrameCodec writes, how
 * IoFrameDecoder recovers from noisy, split or overflowing input, and how IoExchange orders host
 * frames and routes board reports. The decoder and exchange tests build their input with the
 * codec, so encodesExactBytes fixes the bytes the later tests rely on. Decoded frames are compared
 * as "command:payload" strings built by describe. The decoder counters and buffer fill are checked
 * only after every read has been drained.
 */
#include "cycle/ioexchange.h"
#include "cycle/ioframecodec.h"
#include "cycle/ioframedecoder.h"

#include <QtTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// "command:payload" in hex, payload as long as the frame carries.
QString describe(const IoFrame &frame, int frameSize)
{
    QByteArray payload;
    // A frame has four bytes outside its payload, so only frameSize - 4 payload entries are
    // printed; an 8-byte board frame gives 4 payload bytes, as in "2:0500f800".
    for (int i = 0; i < frameSize - 4; ++i)
        payload.append(char(frame.payload[size_t(i)]));
    // The command is printed in decimal, so command 9 reads "9:…" and the payload follows as
    // lowercase hex.
    return QStringLiteral("%1:%2").arg(frame.command).arg(QString::fromLatin1(payload.toHex()));
}

// Board frames used below, checked against the codec in encodesExactBytes.
const char *const kReportA = "5f020500f8005ef5"; // inputs 0x005, outputs 0x0f8
const char *const kValueB = "5f030100000063f5"; // first group value 1

} // namespace

class TestIoProtocol : public QObject
{
    Q_OBJECT

private slots:
    void encodesExactBytes_data();
    void encodesExactBytes();
    void readsReportFields();
    void decodesThroughABadLine_data();
    void decodesThroughABadLine();
    void answersEachReportWithTheOutputsBeforeThePoll();
    void requestsBoardValuesAndKeepsThemInTheirSlots();
};

void TestIoProtocol::encodesExactBytes_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("set outputs") << IoFrameCodec::hostFrame(IoProtocol::SetOutputs, 0xFFF8)
                                 << hex("5f01f8ff57f5");
    QTest::newRow("poll") << IoFrameCodec::hostFrame(IoProtocol::ReportInputs, 0)
                          << hex("5f02000061f5");
    QTest::newRow("first values") << IoFrameCodec::hostFrame(IoProtocol::ReportFirstValues, 0)
                                  << hex("5f03000062f5");
    QTest::newRow("second values")
            << IoFrameCodec::hostFrame(IoProtocol::ReportSecondValues, 0) << hex("5f04000063f5");
    QTest::newRow("input report") << IoFrameCodec::inputReport(0x205, 0x3F8)
                                  << hex("5f020502f80363f5");
    QTest::newRow("report A") << IoFrameCodec::inputReport(0x005, 0x0F8) << hex(kReportA);
    QTest::newRow("value B") << IoFrameCodec::boardValueReport(3, 1) << hex(kValueB);
    QTest::newRow("negative value")
            << IoFrameCodec::boardValueReport(3, -2) << hex("5f03feffffff5df5");
}

void TestIoProtocol::encodesExactBytes()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    // Both sides are spaced hex so that a failing comparison shows the bytes one by one.
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
}

void TestIoProtocol::readsReportFields()
{
    IoFrameDecoder decoder(IoProtocol::kBoardFrameSize);
    const QByteArray bytes =
            IoFrameCodec::inputReport(0x2A5, 0x15A) + IoFrameCodec::boardValueReport(4, -123456789);
    decoder.append(bytes.constData(), bytes.size());
    // Both frames arrived in one append; takeFrame hands them out in arrival order, the report
    // first.
    const std::optional<IoFrame> report = decoder.takeFrame();
    const std::optional<IoFrame> value = decoder.takeFrame();
    QVERIFY(report && value);
    QCOMPARE(report->inputWord(), quint16(0x2A5));
    QCOMPARE(report->outputWord(), quint16(0x15A));
    QCOMPARE(value->command, quint8(4));
    QCOMPARE(value->boardValue(), -123456789);
}

void TestIoProtocol::decodesThroughABadLine_data()
{
    QTest::addColumn<int>("frameSize");
    // Fed one read at a time.
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("discarded");
    QTest::addColumn<int>("overflow");
    QTest::addColumn<int>("buffered");

    const QByteArray a = hex(kReportA);
    const QByteArray b = hex(kValueB);
    const QString frameA = QStringLiteral("2:0500f800");
    const QString frameB = QStringLiteral("3:01000000");
    const int board = IoProtocol::kBoardFrameSize;

    QTest::newRow("two good frames")
            << board << QList<QByteArray> {a + b} << QStringList {frameA, frameB} << 0 << 0 << 0;
    QTest::newRow("bad sum, then a good frame")
            << board << QList<QByteArray> {hex("5f020500f80000f5") + b} << QStringList {frameB} << 8
            << 0 << 0;
    QTest::newRow("end byte missing")
            << board << QList<QByteArray> {a.left(7) + b} << QStringList {frameB} << 7 << 0 << 0;
    QTest::newRow("three garbage bytes in front of two frames")
            << board << QList<QByteArray> {hex("a55f00") + a + b} << QStringList {frameA, frameB}
            << 3 << 0 << 0;
    QTest::newRow("start byte in a good payload")
            << board << QList<QByteArray> {hex("5f025f005f001ff5")}
            << QStringList {QStringLiteral("2:5f005f00")} << 0 << 0 << 0;
    QTest::newRow("start byte in a damaged payload")
            << board << QList<QByteArray> {hex("5f025f005f0000f5") + b} << QStringList {frameB} << 8
            << 0 << 0;
    QTest::newRow("frames split across reads")
            << board << QList<QByteArray> {a.left(3), a.mid(3) + b.left(1), b.mid(1, 1), b.mid(2)}
            << QStringList {frameA, frameB} << 0 << 0 << 0;
    QTest::newRow("partial frame waits for the rest")
            << board << QList<QByteArray> {a + b.left(5)} << QStringList {frameA} << 0 << 0 << 5;
    QTest::newRow("unknown command is still a frame")
            << board << QList<QByteArray> {hex("5f090000000068f5")}
            << QStringList {QStringLiteral("9:00000000")} << 0 << 0 << 0;
    // Only the first 1024 bytes fit; every one of them is then skipped, the last seven once
    // the frame behind them has arrived.
    QTest::newRow("burst beyond the buffer")
            << board << QList<QByteArray> {QByteArray(1100, '\x5f'), a} << QStringList {frameA}
            << IoFrameDecoder::kBufferSize << 76 << 0;
    QTest::newRow("host frames on the board side")
            << IoProtocol::kHostFrameSize
            << QList<QByteArray> {hex("ee5f01f8ff57f5"), hex("5f02000061f5")}
            << QStringList {QStringLiteral("1:f8ff"), QStringLiteral("2:0000")} << 1 << 0 << 0;
}

void TestIoProtocol::decodesThroughABadLine()
{
    QFETCH(int, frameSize);
    QFETCH(QList<QByteArray>, reads);

    IoFrameDecoder decoder(frameSize);
    QStringList frames;
    for (const QByteArray &read : reads) {
        decoder.append(read.constData(), read.size());
        // Draining after every read means a frame split across reads appears only once its last
        // byte has arrived.
        while (const std::optional<IoFrame> frame = decoder.takeFrame())
            frames << describe(*frame, frameSize);
    }
    QTEST(frames, "frames");
    QTEST(int(decoder.counters().discardedBytes), "discarded");
    QTEST(int(decoder.counters().overflowBytes), "overflow");
    QTEST(decoder.bufferedBytes(), "buffered");
}

void TestIoProtocol::answersEachReportWithTheOutputsBeforeThePoll()
{
    const QByteArray poll = hex("5f02000061f5");
    const quint32 committed = 0xFFFFFFF8;
    IoExchange exchange;
    QList<quint16> reported;
    const auto record = [&reported](quint16 word) {
        reported << word;
    };

    // The link starts with the outputs, before the board has reported anything; then polls.
    QCOMPARE(exchange.nextFrames(committed).toHex(), (hex("5f01f8ff57f5") + poll).toHex());
    QCOMPARE(exchange.nextFrames(committed).toHex(), poll.toHex());

    const QByteArray reads = hex("a55f00") + IoFrameCodec::inputReport(0x001, 0)
            + hex("5f020200000000f5") + IoFrameCodec::inputReport(0x203, 0)
            + hex("5f090000000068f5");
    // Three frames come back: the two input reports and the command-9 frame. Command 9 is counted
    // as ignored and never reaches record. The three leading bytes and the eight-byte damaged
    // frame are discarded, 3 + 8.
    QCOMPARE(exchange.receive(reads.constData(), reads.size(), record), 3);
    QCOMPARE(reported, (QList<quint16> {0x001, 0x203}));
    QCOMPARE(exchange.counters().ignoredFrames, quint64(1));
    QCOMPARE(exchange.decoderCounters().discardedBytes, quint64(3 + 8));

    // After the reports the next call again sends the outputs before the poll, and the call after
    // it sends only the poll.
    QCOMPARE(exchange.nextFrames(committed).toHex(), (hex("5f01f8ff57f5") + poll).toHex());
    QCOMPARE(exchange.nextFrames(committed).toHex(), poll.toHex());
}

void TestIoProtocol::requestsBoardValuesAndKeepsThemInTheirSlots()
{
    IoExchange exchange;
    const auto ignore = [](quint16) {
    };
    const auto receiveValues = [&](quint8 command, int first, int count) {
        QByteArray bytes;
        for (int i = 0; i < count; ++i)
            bytes += IoFrameCodec::boardValueReport(command, first + i);
        exchange.receive(bytes.constData(), bytes.size(), ignore);
    };

    QList<int> commands;
    for (int loop = 1; loop <= IoExchange::kSecondGroupPoll + 1; ++loop) {
        // The request of the loop is its last frame.
        commands << exchange.nextFrames(0xFFFFFFFF).right(IoProtocol::kHostFrameSize).at(1);
        if (loop == IoExchange::kFirstGroupPoll)
            receiveValues(3, 100, 2);
        if (loop == IoExchange::kSecondGroupPoll)
            receiveValues(4, 200, 10);
    }
    // Of the kSecondGroupPoll + 1 loops, the two group loops request commands 3 and 4 and every
    // other loop polls, which gives kSecondGroupPoll - 1 polls.
    QCOMPARE(commands.count(2), IoExchange::kSecondGroupPoll - 1);
    QCOMPARE(commands.at(IoExchange::kFirstGroupPoll - 1), 3);
    QCOMPARE(commands.at(IoExchange::kSecondGroupPoll - 1), 4);
    // The count starts again after the second group.
    QCOMPARE(commands.last(), 2);

    const auto &values = exchange.boardValues();
    QCOMPARE(values[0], 100);
    QCOMPARE(values[1], 101);
    // The first group reported two values, so slot 2 keeps its initial zero.
    QCOMPARE(values[2], 0);
    // The second group starts at slot 8. Slots 8..15 hold 200..207, and its last two values, 208
    // and 209, find no slot and are counted as dropped.
    QCOMPARE(values[8], 200);
    QCOMPARE(values[15], 207);
    QCOMPARE(exchange.counters().droppedBoardValues, quint64(2));
}

QTEST_GUILESS_MAIN(TestIoProtocol)
#include "tst_ioprotocol.moc"
