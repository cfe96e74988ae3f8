/*
 * Checks GenICamFrameIntake without a device by handing it byte buffers built in the test and
 * reading the result from the FrameBuffer it writes into. reset fixes the expected frame size,
 * colour mode and the name used in warnings. intake returns whether a frame was stored. One test
 * covers the conversion of each pixel format and mode; the other covers which buffers are rejected
 * and the warning each rejection logs.
 */
#include "camera/genicam/aravisapi.h"
#include "camera/genicam/genicamframeintake.h"

#include <QtTest>
#include <opencv2/core.hpp>

using Bytes = std::vector<uchar>;
// The declaration lets std::vector<uchar> be used as a QTest column type.
Q_DECLARE_METATYPE(Bytes)

// Frames of a GenICam stream into the frame buffer: the conversions, and what is dropped.
class TestGenICamFrameIntake : public QObject
{
    Q_OBJECT

private slots:
    void convertsToTheFrameFormat_data();
    void convertsToTheFrameFormat();
    void dropsWhatDoesNotFit_data();
    void dropsWhatDoesNotFit();
};

void TestGenICamFrameIntake::convertsToTheFrameFormat_data()
{
    QTest::addColumn<quint32>("format");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<Bytes>("pixel"); // one pixel as the stream sends it, repeated
    QTest::addColumn<Bytes>("expected"); // one pixel of the frame

    QTest::newRow("grey as sent") << quint32(ARV_PIXEL_FORMAT_MONO_8) << false << Bytes {77}
                                  << Bytes {77};
    QTest::newRow("grey in colour mode")
            << quint32(ARV_PIXEL_FORMAT_MONO_8) << true << Bytes {77} << Bytes {77, 77, 77, 0};
    QTest::newRow("RGB widened") << quint32(ARV_PIXEL_FORMAT_RGB_8_PACKED) << true
                                 << Bytes {10, 20, 30} << Bytes {30, 20, 10, 0};
    // Grey is the luma of the colour: 0.299 R + 0.587 G + 0.114 B.
    QTest::newRow("RGB in grey mode") << quint32(ARV_PIXEL_FORMAT_RGB_8_PACKED) << false
                                      << Bytes {100, 100, 100} << Bytes {100};
    // A sensor that sees the same grey through every filter.
    QTest::newRow("Bayer demosaiced")
            << quint32(ARV_PIXEL_FORMAT_BAYER_RG_8) << true << Bytes {90} << Bytes {90, 90, 90, 0};
}

void TestGenICamFrameIntake::convertsToTheFrameFormat()
{
    QFETCH(quint32, format);
    QFETCH(bool, colour);
    QFETCH(Bytes, pixel);
    QFETCH(Bytes, expected);
    // The pixel is repeated for all 8 × 6 positions, so every output pixel should be equal and
    // checking one position stands for the whole frame.
    const int width = 8, height = 6;
    FrameBuffer frames;
    GenICamFrameIntake intake(frames);
    intake.reset(QSize(width, height), colour, QStringLiteral("test"));
    Bytes stream;
    for (int i = 0; i < width * height; ++i)
        stream.insert(stream.end(), pixel.begin(), pixel.end());

    QVERIFY(intake.intake(stream.data(), stream.size(), width, height, format));
    cv::Mat frame;
    QVERIFY(frames.take(frame));
    QCOMPARE(frame.type(), FrameBuffer::frameType(colour));
    QCOMPARE(frame.cols, width);
    QCOMPARE(frame.rows, height);
    // ptr(2, 3) is row 2, column 3. elemSize is 1 byte for grey frames and 4 for colour, so first
    // holds exactly one pixel.
    const Bytes first(frame.ptr(2, 3), frame.ptr(2, 3) + frame.elemSize());
    QCOMPARE(first, expected);
}

void TestGenICamFrameIntake::dropsWhatDoesNotFit_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<quint32>("format");

    // reset below expects 8×6 grey frames. Only "fits" matches. "another size" swaps the
    // dimensions, "short" is one byte under 48, RGB at 8×6 needs 144 bytes but gets 48, and
    // MONO_16 is rejected even though 96 bytes is the full 8 × 6 × 2.
    QTest::newRow("fits") << 8 << 6 << 48 << quint32(ARV_PIXEL_FORMAT_MONO_8);
    QTest::newRow("another size") << 6 << 8 << 48 << quint32(ARV_PIXEL_FORMAT_MONO_8);
    QTest::newRow("short") << 8 << 6 << 47 << quint32(ARV_PIXEL_FORMAT_MONO_8);
    QTest::newRow("short RGB") << 8 << 6 << 48 << quint32(ARV_PIXEL_FORMAT_RGB_8_PACKED);
    QTest::newRow("16-bit") << 8 << 6 << 96 << quint32(ARV_PIXEL_FORMAT_MONO_16);
}

// Nothing that does not fit reaches the frame buffer: the frame there stays the last good one.
void TestGenICamFrameIntake::dropsWhatDoesNotFit()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bytes);
    QFETCH(quint32, format);
    FrameBuffer frames;
    GenICamFrameIntake intake(frames);
    intake.reset(QSize(8, 6), false, QStringLiteral("test"));
    const Bytes stream(size_t(bytes), 200);
    // Each row except "fits" must log one warning, named with the "test" given to reset.
    const bool fits = QTest::currentDataTag() == QByteArray("fits");
    if (!fits)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("GenICam camera test: .* dropped"));
    QCOMPARE(intake.intake(stream.data(), stream.size(), width, height, format), fits);
    cv::Mat frame;
    QCOMPARE(frames.take(frame), fits);
    int counted = 0;
    // A dropped buffer adds nothing to the frame count either.
    frames.takeFrameCount(counted);
    QCOMPARE(counted, fits ? 1 : 0);
}

QTEST_APPLESS_MAIN(TestGenICamFrameIntake)
#include "tst_genicamframeintake.moc"
