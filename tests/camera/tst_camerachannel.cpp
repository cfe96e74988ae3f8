#include "base/globals.h"
#include "camera/camerachannel.h"
#include "fakecamera.h"
#include "params/systemparameters.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString fakeKind = QStringLiteral("fake_IID");

struct Fixture
{
    explicit Fixture(int position = 2)
        : channel(makeChannel(position)), records(channel.get(), &CameraChannel::sigRecord)
    { }

    std::unique_ptr<CameraChannel> makeChannel(int position)
    {
        auto owned = std::make_unique<FakeCamera>(
                CameraDescriptor::local(fakeKind, 0, QStringLiteral("SERIAL-XYZ")));
        camera = owned.get();
        return std::make_unique<CameraChannel>(position, std::move(owned), parameters);
    }

    QStringList lines() const
    {
        QStringList result;
        for (const QList<QVariant> &arguments : records)
            result << arguments.at(0).toString();
        return result;
    }

    SystemParameters parameters;
    FakeCamera *camera = nullptr;
    std::unique_ptr<CameraChannel> channel;
    QSignalSpy records;
};

} // namespace

class TestCameraChannel : public QObject
{
    Q_OBJECT

private slots:
    void init() { languageIndex = 0; }
    void appliesStoredParametersInOrder();
    void supervision_data();
    void supervision();
    void lossIsRecordedOncePerLoss();
    void lossLineInEnglishLeavesOutTheSerial();
    void frameIntakeCountsOnlyNewFrames();
};

void TestCameraChannel::appliesStoredParametersInOrder()
{
    Fixture f(2);
    f.parameters.exposeTime[2] = 41;
    f.parameters.adjustPlus[2] = 17;
    f.parameters.contrast[2] = 120;
    f.parameters.sharp[2] = 55;
    f.parameters.gamma[2] = 90;
    f.parameters.autoShading = 1;
    f.parameters.autoExposure = 0;
    f.parameters.grabSpeed = 3;
    f.parameters.mirrorHorizontal[2] = 1;
    f.parameters.mirrorVertical[2] = 0;
    // Another position's values must not leak in.
    f.parameters.exposeTime[1] = 99;

    f.channel->applyCameraParameters();
    QCOMPARE(f.camera->calls,
             QStringList({"setTriggerMode 0", "setExposure 41", "setGain 17", "setContrast 120",
                          "setSharpness 55", "setGamma 90", "setWideDynamicRange 1",
                          "setAutoExposure 0", "stopGrab", "setFrameRate 3", "startGrab",
                          "setMirror 1 0"}));
    QVERIFY(f.channel->isGrabbing());
}

void TestCameraChannel::supervision_data()
{
    QTest::addColumn<bool>("grabbing");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("reportsConnected");
    QTest::addColumn<bool>("reconnects");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("calls");

    const QString lost = QStringLiteral("3号相机第1次掉线, SERIAL-XYZ");
    const QString back = QStringLiteral("3号相机SERIAL-XYZ，重连成功");
    const QStringList reapplied = {"setTriggerMode 0",      "setExposure 0",     "setGain 0",
                                   "setContrast 0",         "setSharpness 0",    "setGamma 0",
                                   "setWideDynamicRange 0", "setAutoExposure 0", "stopGrab",
                                   "setFrameRate 0",        "startGrab",         "setMirror 0 0"};

    QTest::newRow("delivering") << true << 12 << false << false << QStringList() << true
                                << QStringList();
    QTest::newRow("silent but still connected")
            << true << 0 << true << false << QStringList() << true << QStringList();
    QTest::newRow("not grabbing") << false << 0 << false << false << QStringList() << true
                                  << QStringList();
    QTest::newRow("lost, reconnected")
            << true << 0 << false << true << QStringList({lost, back}) << true
            << (QStringList({"shutdown", "reconnect"}) + reapplied);
    QTest::newRow("lost, still away") << true << 0 << false << false << QStringList({lost}) << false
                                      << QStringList({"shutdown", "reconnect"});
}

void TestCameraChannel::supervision()
{
    QFETCH(bool, grabbing);
    QFETCH(int, frames);
    QFETCH(bool, reportsConnected);
    QFETCH(bool, reconnects);
    QFETCH(QStringList, lines);
    QFETCH(bool, connected);
    QFETCH(QStringList, calls);

    Fixture f;
    if (grabbing)
        f.channel->applyCameraParameters();
    f.camera->calls.clear();
    f.camera->framesPerTick = frames;
    f.camera->connected = reportsConnected;
    f.camera->reconnects = reconnects;
    QSignalSpy rate(f.channel.get(), &CameraChannel::sigFrameRate);

    f.channel->superviseCamera();
    QCOMPARE(f.lines(), lines);
    QCOMPARE(f.channel->isConnected(), connected);
    QCOMPARE(f.camera->calls, calls);
    QCOMPARE(f.channel->frameRate(), frames);
    QCOMPARE(rate.size(), 1);
}

void TestCameraChannel::lossIsRecordedOncePerLoss()
{
    Fixture f;
    f.channel->applyCameraParameters();
    f.camera->connected = false;

    f.channel->superviseCamera(); // lost, reconnection fails
    f.channel->superviseCamera(); // fails again: no second loss line
    f.camera->reconnects = true;
    f.channel->superviseCamera(); // back
    QVERIFY(f.channel->isConnected());
    f.camera->connected = false;
    f.camera->reconnects = false;
    f.channel->superviseCamera(); // the second loss

    QCOMPARE(f.lines(),
             QStringList({QStringLiteral("3号相机第1次掉线, SERIAL-XYZ"),
                          QStringLiteral("3号相机SERIAL-XYZ，重连成功"),
                          QStringLiteral("3号相机第2次掉线, SERIAL-XYZ")}));
    QCOMPARE(f.camera->calls.count(QStringLiteral("reconnect")), 4);
    QCOMPARE(f.camera->calls.count(QStringLiteral("shutdown")), 2);
}

void TestCameraChannel::lossLineInEnglishLeavesOutTheSerial()
{
    languageIndex = 1;
    Fixture f(0);
    f.channel->applyCameraParameters();
    f.camera->connected = false;
    f.channel->superviseCamera();
    QCOMPARE(f.lines(), QStringList({QStringLiteral("The 1th Camera Lost, 1")}));
}

void TestCameraChannel::frameIntakeCountsOnlyNewFrames()
{
    Fixture f;
    QCOMPARE(f.channel->frame().cols, 8);
    QCOMPARE(f.channel->frame().rows, 4);

    f.camera->newFrame = true;
    f.camera->frameValue = 77;
    QVERIFY(f.channel->grabFrame());
    QVERIFY(!f.channel->grabFrame());
    f.camera->newFrame = true;
    f.camera->frameValue = 78;
    QVERIFY(f.channel->grabFrame());

    QCOMPARE(f.channel->frameCounter(), quint64(2));
    QCOMPARE(int(f.channel->frame().at<uchar>(3, 7)), 78);
}

QTEST_GUILESS_MAIN(TestCameraChannel)
#include "tst_camerachannel.moc"
