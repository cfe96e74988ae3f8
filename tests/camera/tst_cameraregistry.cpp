/*
 * Tests CameraRegistry, which enumerates the camera kinds enabled by a bit mask and orders the
 * found devices by the serial binding. It then opens a CameraChannel for each position and may ask
 * the operator, through ScriptedQuestion, whether to clear the binding. Each registry is built
 * from a SystemParameters record loaded from the data folder, a SerialStore callback that saves
 * through ParameterManager, fake kinds and an enable mask. start() returns Continue or Restart.
 * The binding lives in serialNB<position> rows of SN.db, which the tests write and read directly.
 * init() clears the fakes' static device and enumeration lists and resets the globals the registry
 * sets.
 */
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "camera/camerachannel.h"
#include "camera/cameraregistry.h"
#include "fakecamera.h"
#include "params/parametermanager.h"
#include "tests/params/datafolder.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kindA = QStringLiteral("fakeA_IID");
const QString kindB = QStringLiteral("fakeB_IID");
const QString kindOff = QStringLiteral("fakeOff_IID");
// Enable bits for the fake kinds. bitOff is never in any mask passed to a registry, so the kindOff
// device must never be enumerated.
constexpr int bitA = 0x1000;
constexpr int bitB = 0x2000;
constexpr int bitOff = 0x4000;

// Discovery follows this list order: the enumeration log shows kindA before kindB.
QList<CameraKind> fakeKinds()
{
    return {FakeCamera::kind(kindA, bitA), FakeCamera::kind(kindB, bitB),
            FakeCamera::kind(kindOff, bitOff)};
}

// Every device made here opens; failedOpenShiftsPositionsAndColourFlags builds one with false to
// make its open fail.
QList<FakeDevice> devicesWith(const QStringList &serials)
{
    QList<FakeDevice> devices;
    for (const QString &serial : serials)
        devices << FakeDevice {serial, true};
    return devices;
}

QStringList serialsOf(const QList<CameraDescriptor> &descriptors)
{
    QStringList serials;
    for (const CameraDescriptor &descriptor : descriptors)
        serials << descriptor.serial;
    return serials;
}

QStringList serialsOf(const QList<CameraChannel *> &cameras)
{
    QStringList serials;
    for (const CameraChannel *camera : cameras)
        serials << camera->serialNumber();
    return serials;
}

// Reads each position's bound serial straight from SN.db, without going through the registry.
QStringList serialRows()
{
    QStringList rows;
    for (int position = 0; position < kSerialPositions; ++position)
        rows << rowValue(QStringLiteral("serialNB%1").arg(position), QStringLiteral("SN.db"));
    return rows;
}

// Positions beyond the given list are written as "0", the unbound value. The first failed write
// stops the loop and returns false.
bool setSerialRows(const QStringList &values)
{
    for (int position = 0; position < kSerialPositions; ++position) {
        if (!setRow(QStringLiteral("serialNB%1").arg(position), values.value(position, "0"),
                    QStringLiteral("SN.db")))
            return false;
    }
    return true;
}

// The system record as start-up loads it from the data folder.
SystemParameters loadedRecord()
{
    SystemParameters record;
    ParameterManager::instance().loadSystemParameters(record);
    return record;
}

// The program keeps the binding in the parameter database, as here.
CameraRegistry::SerialStore storeInDatabase()
{
    return [](const std::array<QString, kSerialPositions> &table) {
        return ParameterManager::instance().saveSerialNumbers(table);
    };
}

// First argument of each sigRecord emission, in emission order.
QStringList recordLines(const QSignalSpy &spy)
{
    QStringList lines;
    for (const QList<QVariant> &arguments : spy)
        lines << arguments.at(0).toString();
    return lines;
}

} // namespace

// Lets CameraStartup be a column type in countChangeQuestion_data.
Q_DECLARE_METATYPE(CameraStartup)

class TestCameraRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void ordersForPositions_data();
    void ordersForPositions();
    void discoversKindsInOrderAndKeepsTheBoundPosition();
    void configuredKindsTakeTheFreePositionsFirst();
    void countChangeQuestion_data();
    void countChangeQuestion();
    void failedOpenShiftsPositionsAndColourFlags();
    void noDeviceGivesTwoSimulatedCameras_data();
    void noDeviceGivesTwoSimulatedCameras();
    void savedBindingOrdersTheNextStart();
};

// The fakes' device and enumeration lists are static and shared by all tests, so they are emptied
// here. Language 1 is the English text the "Save SN" lines use. cameraCount and simulationMode are
// globals the registry writes, so they are reset to show what each start sets.
void TestCameraRegistry::init()
{
    FakeCamera::devices().clear();
    FakeCamera::enumerated().clear();
    languageIndex = 1;
    cameraCount = 0;
    simulationMode = false;
}

// Worked example, first row: SERIAL-005 is bound to position 0 and SERIAL-002 to 1. The remaining
// seven devices fill positions 2 to 8 in discovery order. Second row: the absent serial bound to
// position 0 is dropped and the bound ones move up, so SERIAL-003 lands at 0. Third row:
// SERIAL-004 keeps index 3, while SERIAL-000, bound to position 7, ends last at index 4 because
// only five devices exist.
void TestCameraRegistry::ordersForPositions_data()
{
    // found: serials in discovery order, those of a configured kind (replay folders) marked
    // "replay:"; table: the binding by position.
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QStringList>("expected");

    const QStringList nine = {"SERIAL-000", "SERIAL-001", "SERIAL-002", "SERIAL-003", "SERIAL-004",
                              "SERIAL-005", "SERIAL-006", "SERIAL-007", "SERIAL-008"};
    QTest::newRow("nine devices, two bound")
            << nine << QStringList {"SERIAL-005", "SERIAL-002", "0", "0", "0", "0", "0", "0"}
            << QStringList {"SERIAL-005", "SERIAL-002", "SERIAL-000", "SERIAL-001", "SERIAL-003",
                            "SERIAL-004", "SERIAL-006", "SERIAL-007", "SERIAL-008"};
    QTest::newRow("bound device absent, positions close up")
            << QStringList(nine.mid(0, 4))
            << QStringList {"SERIAL-ABSENT", "SERIAL-003", "SERIAL-001", "0", "0", "0", "0", "0"}
            << QStringList {"SERIAL-003", "SERIAL-001", "SERIAL-000", "SERIAL-002"};
    QTest::newRow("bound positions kept, unbound devices fill the others")
            << QStringList(nine.mid(0, 5))
            << QStringList {"0", "0", "0", "SERIAL-004", "0", "0", "0", "SERIAL-000"}
            << QStringList {"SERIAL-001", "SERIAL-002", "SERIAL-003", "SERIAL-004", "SERIAL-000"};
    QTest::newRow("eight characters, 0 and empty never bind")
            << QStringList {"ABCD", "12345678", "0", ""}
            << QStringList {"0", "12345678", "", "0", "0", "0", "0", "0"}
            << QStringList {"ABCD", "12345678", "0", ""};

    // A network camera found by the search (searched before the replay folders) next to two
    // replay cameras whose regions are drawn for positions 1 and 2.
    const QStringList mixed = {"GIGE-SIM-01", "replay:REPLAYCAM01", "replay:REPLAYCAM02"};
    const QStringList replayFirst = {"REPLAYCAM01", "REPLAYCAM02", "GIGE-SIM-01"};
    const QStringList unbound = {"0", "0", "0", "0", "0", "0", "0", "0"};
    QTest::newRow("nothing bound: configured devices before searched ones")
            << mixed << unbound << replayFirst;
    QTest::newRow("searched device bound to position 3")
            << mixed << QStringList {"0", "0", "GIGE-SIM-01", "0", "0", "0", "0", "0"}
            << replayFirst;
    QTest::newRow("configured devices bound, searched one not")
            << mixed << QStringList {"REPLAYCAM01", "REPLAYCAM02", "0", "0", "0", "0", "0", "0"}
            << replayFirst;
    QTest::newRow("searched device bound to position 1")
            << mixed << QStringList {"GIGE-SIM-01", "0", "0", "0", "0", "0", "0", "0"}
            << QStringList {"GIGE-SIM-01", "REPLAYCAM01", "REPLAYCAM02"};
    QTest::newRow("a configured device bound, the other not")
            << mixed << QStringList {"0", "REPLAYCAM02", "0", "0", "0", "0", "0", "0"}
            << QStringList {"REPLAYCAM01", "REPLAYCAM02", "GIGE-SIM-01"};
}

// Builds descriptors whose index is the discovery index. Entries prefixed "replay:" get the replay
// kind with the prefix removed; the others get kindA. The list is then ordered in place, with
// replay passed as the only configured kind.
void TestCameraRegistry::ordersForPositions()
{
    QFETCH(QStringList, found);
    QFETCH(QStringList, table);
    QFETCH(QStringList, expected);

    const QString replay = QStringLiteral("replay:");
    QList<CameraDescriptor> descriptors;
    for (int index = 0; index < found.size(); ++index) {
        const bool configured = found[index].startsWith(replay);
        descriptors << CameraDescriptor::local(configured ? CameraKindId::replay : kindA, index,
                                               found[index].mid(configured ? replay.size() : 0));
    }
    std::array<QString, kSerialPositions> entries;
    for (int position = 0; position < kSerialPositions; ++position)
        entries[position] = table[position];

    CameraRegistry::orderForPositions(descriptors, entries, {CameraKindId::replay});
    QCOMPARE(serialsOf(descriptors), expected);
}

// Slot 1 binds B-SERIAL-3, so it lands at position 1 ahead of its kind's other devices. Nine
// devices are found but only eight channels open, which leaves B-SERIAL-4 out, and OFF-SERIAL is
// never enumerated. Declining the question keeps the binding and the start continues. Each
// channel's position equals its index in cameras().
void TestCameraRegistry::discoversKindsInOrderAndKeepsTheBoundPosition()
{
    DataFolder data;
    QVERIFY(data.isValid());
    // Serial rows as the panel stores them: one bound device, one value too short to bind.
    QVERIFY(setSerialRows({"0", "B-SERIAL-3", "A-SER-01"}));
    SystemParameters record = loadedRecord();
    QCOMPARE(record.boundSerialCount, 1);

    FakeCamera::devices()[kindA] =
            devicesWith({"A-SERIAL-0", "A-SER-01", "A-SERIAL-2", "A-SERIAL-3"});
    FakeCamera::devices()[kindB] =
            devicesWith({"B-SERIAL-0", "B-SERIAL-1", "B-SERIAL-2", "B-SERIAL-3", "B-SERIAL-4"});
    FakeCamera::devices()[kindOff] = devicesWith({"OFF-SERIAL"});

    CameraRegistry registry(record, storeInDatabase(), fakeKinds(), bitA | bitB);
    QSignalSpy records(&registry, &CameraRegistry::sigRecord);
    ScriptedQuestion question({false});
    QCOMPARE(registry.start(question), CameraStartup::Continue);

    QCOMPARE(FakeCamera::enumerated(), QStringList({kindA, kindB}));
    QCOMPARE(registry.kindCounts(),
             QList<CameraKindCount>({CameraKindCount {kindA, 4}, CameraKindCount {kindB, 5}}));
    QCOMPARE(registry.found().size(), 9);
    QCOMPARE(serialsOf(registry.cameras()),
             QStringList({"A-SERIAL-0", "B-SERIAL-3", "A-SER-01", "A-SERIAL-2", "A-SERIAL-3",
                          "B-SERIAL-0", "B-SERIAL-1", "B-SERIAL-2"}));
    QCOMPARE(cameraCount, 8);
    QVERIFY(!simulationMode);
    QVERIFY(!registry.simulationMode());
    // Nine devices against one bound serial: the count differs even though only eight open.
    QCOMPARE(question.asked, QStringList({text(Msg::CameraCountChanged)}));
    QCOMPARE(recordLines(records), QStringList({text(Msg::SystemReady).arg(8)}));
    for (int camera = 0; camera < 8; ++camera)
        QCOMPARE(registry.cameras()[camera]->position(), camera);
}

// The true flag marks kindB as a configured kind. Its two devices take the free positions before
// the searched kindA device, even though kindA is discovered first.
void TestCameraRegistry::configuredKindsTakeTheFreePositionsFirst()
{
    DataFolder data;
    QVERIFY(data.isValid());
    SystemParameters record = loadedRecord();
    FakeCamera::devices()[kindA] = devicesWith({"GIGE-SIM-01"});
    FakeCamera::devices()[kindB] = devicesWith({"REPLAYCAM01", "REPLAYCAM02"});

    CameraRegistry registry(record, storeInDatabase(),
                            {FakeCamera::kind(kindA, bitA), FakeCamera::kind(kindB, bitB, true)},
                            bitA | bitB);
    ScriptedQuestion question;
    QCOMPARE(registry.start(question), CameraStartup::Continue);
    QCOMPARE(serialsOf(registry.cameras()),
             QStringList({"REPLAYCAM01", "REPLAYCAM02", "GIGE-SIM-01"}));
}

// Two devices are found. The question comes only when a non-empty binding counts a different
// number of serials. Confirming returns Restart and resets every row to "0"; declining continues
// with the rows unchanged. A binding of zero or of two never asks.
void TestCameraRegistry::countChangeQuestion_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<CameraStartup>("outcome");
    QTest::addColumn<QStringList>("rowsAfter");

    const QStringList zeros = {"0", "0", "0", "0", "0", "0", "0", "0"};
    const QStringList bothBound = {"SERIAL-AAA", "SERIAL-BBB", "0", "0", "0", "0", "0", "0"};
    const QStringList oneBound = {"SERIAL-AAA", "0", "0", "0", "0", "0", "0", "0"};
    QTest::newRow("as many bound as found")
            << bothBound << true << false << CameraStartup::Continue << bothBound;
    QTest::newRow("nothing bound") << zeros << true << false << CameraStartup::Continue << zeros;
    QTest::newRow("count changed, declined")
            << oneBound << false << true << CameraStartup::Continue << oneBound;
    QTest::newRow("count changed, confirmed")
            << oneBound << true << true << CameraStartup::Restart << zeros;
}

void TestCameraRegistry::countChangeQuestion()
{
    QFETCH(QStringList, rows);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(CameraStartup, outcome);
    QFETCH(QStringList, rowsAfter);

    DataFolder data;
    QVERIFY(data.isValid());
    QVERIFY(setSerialRows(rows));
    SystemParameters record = loadedRecord();
    FakeCamera::devices()[kindA] = devicesWith({"SERIAL-BBB", "SERIAL-AAA"});

    CameraRegistry registry(record, storeInDatabase(), fakeKinds(), bitA);
    ScriptedQuestion question({answer});
    QCOMPARE(registry.start(question), outcome);
    QCOMPARE(question.asked, asked ? QStringList({text(Msg::CameraCountChanged)}) : QStringList());
    QCOMPARE(serialRows(), rowsAfter);
}

// SERIAL-DEAD fails to open, so SERIAL-ONE and SERIAL-TWO move up to positions 0 and 1. Colour
// flags are taken by final position rather than by discovery index: SERIAL-ONE gets colorCamera[0]
// = 1, not colorCamera[1] = 0. cameraCount counts only the opened channels.
void TestCameraRegistry::failedOpenShiftsPositionsAndColourFlags()
{
    DataFolder data;
    QVERIFY(data.isValid());
    SystemParameters record = loadedRecord();
    record.colorCamera = {1, 0, 1, 0, 0, 0, 0, 0};
    FakeCamera::devices()[kindA] = {FakeDevice {"SERIAL-DEAD", false},
                                    FakeDevice {"SERIAL-ONE", true},
                                    FakeDevice {"SERIAL-TWO", true}};

    CameraRegistry registry(record, storeInDatabase(), fakeKinds(), bitA);
    ScriptedQuestion question;
    registry.start(question);

    QCOMPARE(serialsOf(registry.cameras()), QStringList({"SERIAL-ONE", "SERIAL-TWO"}));
    QCOMPARE(cameraCount, 2);
    QVERIFY(registry.cameras()[0]->colorMode());
    QVERIFY(!registry.cameras()[1]->colorMode());
    // The found list keeps the device that failed.
    QCOMPARE(registry.found().size(), 3);
}

void TestCameraRegistry::noDeviceGivesTwoSimulatedCameras_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("serials cleared") << true;
    QTest::newRow("serials kept") << false;
}

// With no device of any enabled kind, the registry creates two simulated channels with indices 0
// and 1. It sets simulationMode both globally and on itself, and reports one kind count of 2. The
// channels are monochrome with camera type 0 even though every colour flag is 1. Answering yes
// clears all rows but logs only two save lines, one for each simulated camera; answering no keeps
// the binding.
void TestCameraRegistry::noDeviceGivesTwoSimulatedCameras()
{
    QFETCH(bool, answer);

    DataFolder data;
    QVERIFY(data.isValid());
    const QStringList bound = {"SERIAL-AAA", "SERIAL-BBB", "SERIAL-CCC", "0",
                               "0",          "0",          "0",          "SERIAL-HHH"};
    QVERIFY(setSerialRows(bound));
    SystemParameters record = loadedRecord();
    record.colorCamera.fill(1);

    CameraRegistry registry(record, storeInDatabase(), fakeKinds(), bitA | bitB);
    QSignalSpy records(&registry, &CameraRegistry::sigRecord);
    ScriptedQuestion question({answer});
    QCOMPARE(registry.start(question), CameraStartup::Continue);

    QCOMPARE(registry.cameras().size(), 2);
    QCOMPARE(cameraCount, 2);
    QVERIFY(simulationMode);
    QVERIFY(registry.simulationMode());
    QCOMPARE(registry.kindCounts(),
             QList<CameraKindCount>({CameraKindCount {CameraKindId::simulated, 2}}));
    for (int camera = 0; camera < 2; ++camera) {
        const CameraChannel *simulated = registry.cameras()[camera];
        QCOMPARE(simulated->kindId(), CameraKindId::simulated);
        QCOMPARE(simulated->device()->descriptor().index, camera);
        QVERIFY(!simulated->colorMode());
        QCOMPARE(simulated->cameraType(), 0);
    }
    QCOMPARE(question.asked, QStringList({text(Msg::NoCameraClearSerials)}));

    QStringList expectedLines = {text(Msg::SystemReady).arg(2)};
    if (answer)
        expectedLines << QStringLiteral("Save SN 1: 0") << QStringLiteral("Save SN 2: 0");
    QCOMPARE(recordLines(records), expectedLines);
    QCOMPARE(serialRows(), answer ? QStringList({"0", "0", "0", "0", "0", "0", "0", "0"}) : bound);
}

// The first start binds nothing, so cameras open in discovery order. Swapping slots 0 and 1 makes
// the save write the odd serial first. The save updates the record's serialNumbers as well as the
// database. The inner block destroys that registry before the rows are read.
void TestCameraRegistry::savedBindingOrdersTheNextStart()
{
    DataFolder data;
    QVERIFY(data.isValid());
    // A serial comes from the device and may hold anything, quotes included.
    const QString odd = QStringLiteral("CAM'7\";--X");
    FakeCamera::devices()[kindA] = devicesWith({"SERIAL-FIRST", odd, "SERIAL-THIRD"});
    {
        SystemParameters record = loadedRecord();
        CameraRegistry registry(record, storeInDatabase(), fakeKinds(), bitA);
        ScriptedQuestion question;
        registry.start(question);
        QSignalSpy records(&registry, &CameraRegistry::sigRecord);
        // The operator shows camera 2 on screen 1 and camera 1 on screen 2.
        registry.setCameraSlot(0, 1);
        registry.setCameraSlot(1, 0);
        QVERIFY(registry.saveCameraSerials(false));
        QCOMPARE(recordLines(records),
                 QStringList({QStringLiteral("Save SN 1: ") + odd,
                              QStringLiteral("Save SN 2: SERIAL-FIRST"),
                              QStringLiteral("Save SN 3: SERIAL-THIRD")}));
        QCOMPARE(record.serialNumbers[0], odd);
    }
    QCOMPARE(serialRows(),
             QStringList({odd, "SERIAL-FIRST", "SERIAL-THIRD", "0", "0", "0", "0", "0"}));

    // The next start reads the binding back from the same file and takes the new order.
    SystemParameters record = loadedRecord();
    // Three bound serials match three found devices, so the next start asks nothing and takes the
    // saved order.
    QCOMPARE(record.boundSerialCount, 3);
    CameraRegistry registry(record, storeInDatabase(), fakeKinds(), bitA);
    ScriptedQuestion question;
    QCOMPARE(registry.start(question), CameraStartup::Continue);
    QVERIFY(question.asked.isEmpty());
    QCOMPARE(serialsOf(registry.cameras()), QStringList({odd, "SERIAL-FIRST", "SERIAL-THIRD"}));
}

QTEST_GUILESS_MAIN(TestCameraRegistry)
#include "tst_cameraregistry.moc"
