/*
 * Tests the parameter manager singleton against a scratch data folder. Each test builds a
 * DataFolder, edits rows of the parameter databases or damages files, then drives initialize,
 * loadSystemParameters, saveSystemParameters or recoverParameterFile and checks the loaded record,
 * the stored rows and the side files. Helpers in the unnamed namespaces map test-row names to
 * record fields, rewrite one number of a stored row, collect warnings, and wreck or overwrite
 * files. RecordingCommands and ScriptedQuestions hold the issued commands and the asked questions
 * for the checks. The globals languageIndex and detectionCount, which loading writes, are reset
 * before every test.
 */
#include "base/atomicfile.h"
#include "base/database.h"
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "datafolder.h"
#include "params/defaultdata.h"
#include "params/parametermanager.h"
#include "params/passwordhash.h"
#include "recordingcommands.h"
#include "scriptedquestions.h"

#include <QSqlQuery>
#include <QtTest>
#include <functional>

namespace {

using Field = std::function<int(const SystemParameters &)>;

// Fields the range-check table names, by the name the test rows use.
const QHash<QString, Field> &fields()
{
    // Built once on the first call and shared by every later call. A name missing from the table
    // yields an empty std::function, so a misspelled field in a data row ends the test with
    // std::bad_function_call instead of a wrong comparison.
    static const QHash<QString, Field> table = {
            {"exposeTime0",
             [](const SystemParameters &r) {
                 return r.exposeTime[0];
             }},
            {"exposeTime5",
             [](const SystemParameters &r) {
                 return r.exposeTime[5];
             }},
            {"adjustPlus0",
             [](const SystemParameters &r) {
                 return r.adjustPlus[0];
             }},
            {"sharp0",
             [](const SystemParameters &r) {
                 return r.sharp[0];
             }},
            {"contrast0",
             [](const SystemParameters &r) {
                 return r.contrast[0];
             }},
            {"gamma7",
             [](const SystemParameters &r) {
                 return r.gamma[7];
             }},
            {"temperatureRange0",
             [](const SystemParameters &r) {
                 return r.temperatureRange[0];
             }},
            {"system8Reserved1",
             [](const SystemParameters &r) {
                 // Position 1 of the system8 row, as the range-check rows for system8 show.
                 return r.reserved[ReservedSlot::System8Position1];
             }},
            {"detectionMode",
             [](const SystemParameters &r) {
                 return r.detectionMode;
             }},
            {"detectionModeSetting",
             [](const SystemParameters &r) {
                 return r.detectionModeSetting;
             }},
            {"preCutClamp",
             [](const SystemParameters &r) {
                 return r.preCutClamp;
             }},
            {"autoLogoutSeconds",
             [](const SystemParameters &r) {
                 return r.autoLogoutSeconds;
             }},
            {"filterSize",
             [](const SystemParameters &r) {
                 return r.filterSize;
             }},
            {"alarmArea",
             [](const SystemParameters &r) {
                 return r.alarmArea;
             }},
            {"maxTemplates",
             [](const SystemParameters &r) {
                 return r.maxTemplates;
             }},
            {"motionCorrection",
             [](const SystemParameters &r) {
                 return r.motionCorrection;
             }},
            {"rotationAngle",
             [](const SystemParameters &r) {
                 return r.rotationAngle;
             }},
            {"registrationMethod",
             [](const SystemParameters &r) {
                 return r.registrationMethod;
             }},
            {"amplify",
             [](const SystemParameters &r) {
                 return r.amplify;
             }},
            {"maxOffset",
             [](const SystemParameters &r) {
                 return r.maxOffset;
             }},
            {"screenOffSeconds",
             [](const SystemParameters &r) {
                 return r.screenOffSeconds;
             }},
            {"grabSpeed",
             [](const SystemParameters &r) {
                 return r.grabSpeed;
             }},
            {"inputTimeout",
             [](const SystemParameters &r) {
                 return r.inputTimeout;
             }},
            {"languageIndex",
             [](const SystemParameters &) {
                 // The language is read from the global that loading writes, not from the record,
                 // so the record argument goes unused.
                 return languageIndex;
             }},
            {"ioPort",
             [](const SystemParameters &r) {
                 return r.ioPort;
             }},
            {"minSpot",
             [](const SystemParameters &r) {
                 return r.minSpot;
             }},
            {"distance0",
             [](const SystemParameters &r) {
                 return r.distance[0];
             }},
            {"exposeTime1",
             [](const SystemParameters &r) {
                 return r.exposeTime[1];
             }},
            {"cameraEnabled1",
             [](const SystemParameters &r) {
                 return r.cameraEnabled[1];
             }},
            {"cameraEnabled7",
             [](const SystemParameters &r) {
                 return r.cameraEnabled[7];
             }},
            {"productDetectionEnabled",
             [](const SystemParameters &r) {
                 return r.productDetectionEnabled;
             }},
    };
    return table;
}

// The row with the number at 1-based position replaced by value.
QString replaced(const QString &row, int position, const QString &value)
{
    // Splits on single spaces, so an empty value leaves two adjacent spaces, which is how the
    // "missing number reads 0" row makes an empty field. Example: replaced("1 2 3", 2, "9") gives
    // "1 9 3". The position must lie within the row's count of numbers.
    QStringList numbers = row.split(QLatin1Char(' '));
    numbers[position - 1] = value;
    return numbers.join(QLatin1Char(' '));
}

QString rowWith(const QString &key, int position, const QString &value)
{
    // Starts from the stored text of key as rowValue reads it, so every other number of the row
    // keeps its current value.
    return replaced(rowValue(key), position, value);
}

SystemParameters loadedRecord()
{
    // A default-constructed record, so any field the load leaves alone keeps its initial value,
    // which insertsRowsAFreshDatabaseLacks relies on.
    SystemParameters record;
    ParameterManager::instance().loadSystemParameters(record);
    return record;
}

// Collects warnings and worse while installed.
class WarningCatcher
{
public:
    // Clearing first keeps messages from an earlier catcher out of this one's list. The previous
    // handler is kept so the destructor can put it back.
    WarningCatcher() { s_messages.clear(), m_previous = qInstallMessageHandler(&handler); }
    ~WarningCatcher() { qInstallMessageHandler(m_previous); }
    QStringList messages() const { return s_messages; }

private:
    // A plain function is required by qInstallMessageHandler, so the collected list has to be
    // static and is shared by every catcher.
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Debug and info output are dropped. Warnings, criticals and fatals are kept.
        if (type != QtDebugMsg && type != QtInfoMsg)
            s_messages.append(message);
    }
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

QByteArray contents(const QString &file)
{
    QFile source(file);
    // A file that cannot be opened reads as empty. A missing file and an empty file therefore
    // compare equal, which the damage tests rely on when PARAM.db or PARAM.db.damaged is absent.
    return source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
}

bool overwrite(const QString &file, const QByteArray &bytes)
{
    QFile target(file);
    // True only when every byte was written. With empty bytes the write returns 0, which equals
    // the size, so the file is simply truncated.
    return target.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && target.write(bytes) == bytes.size();
}

// Garbage of a database's size: SQLite takes it for no database at all.
bool wreck(const QString &file)
{
    // The file keeps a nonzero size, so it is not taken for the empty-file case.
    return overwrite(file, QByteArray(8192, 'Z'));
}

// The first exposure time stored in a parameter database; 0 when it has none.
int storedExposure(const QString &file)
{
    // Example: a stored row "30 30 30 30" gives 30. A non-numeric first field also gives 0.
    return rowValue(QStringLiteral("exposeTime"), file).section(QLatin1Char(' '), 0, 0).toInt();
}

bool saveExposure(SystemParameters &record, int exposure, QString *error = nullptr)
{
    // All eight exposure times get the same value, and the caller's record keeps it for the next
    // save.
    record.exposeTime.fill(exposure);
    return ParameterManager::instance().saveSystemParameters(record, error);
}

} // namespace

// Lets QTest::addColumn take ParameterStatus values in the data tables.
Q_DECLARE_METATYPE(ParameterStatus)

class TestParameterManager : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void freshDataFolderLoadsCleanly();
    // Each slot ending in _data feeds its rows to the slot of the same name without the suffix.
    // QtTest runs that slot once per row.
    void rangeChecks_data();
    void rangeChecks();
    void switchesOnTheDefectAlgorithmWhenNoneIsOn();
    void derivesTheCycleAssignment_data();
    void derivesTheCycleAssignment();
    void insertsRowsAFreshDatabaseLacks();
    void saveAndLoadRoundTrip();
    void clearTextPasswordIsAcceptedOnceThenStoredHashed();
    void ignoresAPasswordOf100Characters();
    void keepsEveryReservedPosition();
    void applyCycleAssignment_data();
    void applyCycleAssignment();
    void readsAndWritesTheSerialBindingInSnDb();
    void groupNumberAndIoNames();
    void openingMissingOrDamagedDatabases_data();
    void openingMissingOrDamagedDatabases();
    void restoresTheBestCopyOfADamagedDatabase_data();
    void restoresTheBestCopyOfADamagedDatabase();
    void runsOnDefaultsUntilTheMarkerIsCleared();
    void damagedRowsAreNeverReadAsZero_data();
    void damagedRowsAreNeverReadAsZero();
    void theGoodCopyFollowsEverySuccessfulSave();
};

// Runs before every test function. Loading rewrites languageIndex and, for some modes,
// detectionCount, so each test starts from the values a fresh load expects.
void TestParameterManager::init()
{
    languageIndex = 0;
    detectionCount = 2;
}

void TestParameterManager::freshDataFolderLoadsCleanly()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    RecordingCommands commands;
    WarningCatcher warnings;

    ParameterManager &manager = ParameterManager::instance();
    // A fresh folder must start with no warning logged and no command issued.
    QCOMPARE(manager.initialize(), ParameterStatus::Ready);
    QCOMPARE(warnings.messages(), QStringList());
    QVERIFY(commands.calls.isEmpty());

    // Every default row reads back into the record and is written out unchanged: no row is short
    // of numbers, out of range or missing.
    const QMap<QString, QString> saved = ParameterManager::rowValues(manager.live());
    // Each pair carries the row name, so a failing comparison reports which row differs.
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        QCOMPARE(qMakePair(it.key(), it.value()), qMakePair(it.key(), rowValue(it.key())));
    // value_or("none") tells an absent sysadd.txt apart from one written with "0".
    QCOMPARE(AtomicFile::read(QStringLiteral("sysadd.txt")).value_or("none"), QByteArray("0"));
    QCOMPARE(manager.live().boundSerialCount, 0);
    QCOMPARE(detectionCount, 2);
    // Without a name file the optional is empty.
    QVERIFY(!manager.ioNameLines());
    QCOMPARE(manager.live().detectionEnabled[0], 1);
    QCOMPARE(manager.editCopy().exposeTime[0], 0); // the edit copy starts from initial values
}

void TestParameterManager::rangeChecks_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("loaded");

    // Columns: the row name, the 1-based position in it, the text stored there, the field name
    // from fields(), and the value the load must produce.
    QTest::newRow("negative exposure") << "exposeTime" << 1 << "-5"
                                       << "exposeTime0" << 30;
    QTest::newRow("exposure in system5") << "system5" << 2 << "10001"
                                         << "exposeTime5" << 30;
    QTest::newRow("gain") << "adjustPlus" << 1 << "10001"
                          << "adjustPlus0" << 32;
    QTest::newRow("clarity") << "sharp" << 1 << "-1"
                             << "sharp0" << 0;
    QTest::newRow("contrast") << "contrast" << 1 << "-5"
                              << "contrast0" << 50;
    QTest::newRow("contrast upper bound kept") << "contrast" << 1 << "10000"
                                               << "contrast0" << 10000;
    // Position 8 of numAllDetect is the field read as gamma7.
    QTest::newRow("gamma") << "numAllDetect" << 8 << "10001"
                           << "gamma7" << 70;
    // An empty value yields two adjacent spaces in the row, and the load reads that field as 0.
    QTest::newRow("missing number reads 0") << "numAllDetect" << 8 << ""
                                            << "gamma7" << 0;
    QTest::newRow("temperature range") << "system10" << 17 << "3"
                                       << "temperatureRange0" << 1;
    QTest::newRow("system8 position 1 too small") << "system8" << 1 << "1"
                                                  << "system8Reserved1" << 2;
    QTest::newRow("system8 position 1 kept") << "system8" << 1 << "8"
                                             << "system8Reserved1" << 8;
    QTest::newRow("detection mode 7") << "numFailDetect" << 1 << "7"
                                      << "detectionMode" << 0;
    QTest::newRow("mode setting follows the load") << "numFailDetect" << 1 << "2"
                                                   << "detectionModeSetting" << 2;
    QTest::newRow("pre-cut") << "system1" << 6 << "-5"
                             << "preCutClamp" << 0;
    QTest::newRow("auto logout") << "system3" << 9 << "10001"
                                 << "autoLogoutSeconds" << 0;
    QTest::newRow("filter size 0") << "system4" << 2 << "0"
                                   << "filterSize" << 3;
    QTest::newRow("alarm area") << "system4" << 3 << "100000"
                                << "alarmArea" << 100;
    QTest::newRow("templates") << "system2" << 2 << "101"
                               << "maxTemplates" << 10;
    // Motion correction is stored inverted: 1 loads as -1 and 0 loads as 0.
    QTest::newRow("motion correction 1 is off") << "system1" << 4 << "1"
                                                << "motionCorrection" << -1;
    QTest::newRow("motion correction on") << "system1" << 4 << "0"
                                          << "motionCorrection" << 0;
    QTest::newRow("fast registration") << "system9" << 9 << "1"
                                       << "registrationMethod" << 1;
    // What an older program's save may have left in the once reserved position.
    QTest::newRow("registration 2 is feature matching") << "system9" << 9 << "2"
                                                        << "registrationMethod" << 0;
    QTest::newRow("angle") << "system5" << 10 << "181"
                           << "rotationAngle" << 0;
    QTest::newRow("amplify") << "system3" << 3 << "5"
                             << "amplify" << 0;
    QTest::newRow("offset 0") << "system2" << 15 << "0"
                              << "maxOffset" << 8000;
    // The four screen-off rows pin the mapping 0→0, 20→600, 30→30 and 10000→600.
    QTest::newRow("screen off 0 never") << "system2" << 16 << "0"
                                        << "screenOffSeconds" << 0;
    QTest::newRow("screen off 20") << "system2" << 16 << "20"
                                   << "screenOffSeconds" << 600;
    QTest::newRow("screen off 30") << "system2" << 16 << "30"
                                   << "screenOffSeconds" << 30;
    QTest::newRow("screen off 10000") << "system2" << 16 << "10000"
                                      << "screenOffSeconds" << 600;
    QTest::newRow("speed") << "system2" << 17 << "101"
                           << "grabSpeed" << 12;
    QTest::newRow("input time") << "system2" << 18 << "-1"
                                << "inputTimeout" << 60;
    // Language 7 falls back to 0 while 3 is kept, and the result is read from the global.
    QTest::newRow("language 7") << "system2" << 13 << "7"
                                << "languageIndex" << 0;
    QTest::newRow("language 3") << "system2" << 13 << "3"
                                << "languageIndex" << 3;
    QTest::newRow("io port") << "system7" << 1 << "101"
                             << "ioPort" << 0;
    QTest::newRow("min spot") << "system2" << 3 << "0"
                              << "minSpot" << 3;
    // Position 11 of system9 has no check, so even a negative value loads as stored.
    QTest::newRow("unchecked field keeps -5") << "system9" << 11 << "-5"
                                              << "distance0" << -5;
}

void TestParameterManager::rangeChecks()
{
    QFETCH(QString, key);
    QFETCH(int, position);
    QFETCH(QString, stored);
    QFETCH(QString, field);
    QFETCH(int, loaded);

    DataFolder folder;
    QVERIFY(folder.isValid());
    // Only the one number changes, so any other failed check cannot mask this row's result.
    QVERIFY(setRow(key, rowWith(key, position, stored)));
    QCOMPARE(fields().value(field)(loadedRecord()), loaded);
}

void TestParameterManager::switchesOnTheDefectAlgorithmWhenNoneIsOn()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    // The mode row, system3 and position 20 of system7 are set so that no switch is on. The load
    // must then turn defectAlgorithmEnabled on.
    QVERIFY(setRow("numFailDetect", "0 0 0 0 0 0 0 0"));
    QVERIFY(setRow("system3", "0 1 0 0 0 1 1 0 300 0 0"));
    QVERIFY(setRow("system7", rowWith("system7", 20, "0")));
    QCOMPARE(loadedRecord().defectAlgorithmEnabled, 1);

    // One other algorithm is enough.
    QVERIFY(setRow("system7", rowWith("system7", 20, "1")));
    // Setting only position 20 of system7 is enough for the load to leave the flag off.
    QCOMPARE(loadedRecord().defectAlgorithmEnabled, 0);
}

void TestParameterManager::derivesTheCycleAssignment_data()
{
    // mode and subMode go to positions 1 and 2 of numFailDetect, semiAuto and product to positions
    // 1 and 2 of system1. count is the expected detectionCount, enabled the first four
    // detectionEnabled, and input0/input1 the first two triggerInput.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("subMode");
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("semiAuto");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<int>("input0");
    QTest::addColumn<int>("input1");

    QTest::newRow("standard") << 0 << 0 << 1 << 0 << 2 << "1 1 0 0" << 0 << 0;
    QTest::newRow("standard semiauto, no product") << 0 << 3 << 0 << 1 << 2 << "0 1 0 0" << 0 << 2;
    QTest::newRow("two-colour 0") << 1 << 0 << 1 << 1 << 4 << "1 1 0 0" << 0 << 2;
    QTest::newRow("two-colour 1") << 1 << 1 << 1 << 0 << 4 << "0 0 1 1" << 0 << 3;
    QTest::newRow("two-colour 2") << 1 << 2 << 0 << 0 << 4 << "0 1 0 1" << 0 << 255;
    QTest::newRow("two-colour 3") << 1 << 3 << 1 << 1 << 4 << "1 1 1 1" << 0 << 255;
    QTest::newRow("two-colour 5 is 0") << 1 << 5 << 1 << 0 << 4 << "1 1 0 0" << 0 << 2;
    QTest::newRow("turntable 0") << 2 << 0 << 1 << 0 << 4 << "1 1 0 0" << 0 << 0;
    QTest::newRow("turntable 0 semiauto") << 2 << 0 << 1 << 1 << 4 << "1 1 0 0" << 0 << 2;
    QTest::newRow("turntable 1") << 2 << 1 << 1 << 0 << 4 << "0 0 1 1" << 3 << 3;
    QTest::newRow("turntable 1 semiauto") << 2 << 1 << 0 << 1 << 4 << "0 0 0 1" << 3 << 2;
    QTest::newRow("turntable 2") << 2 << 2 << 1 << 0 << 4 << "1 1 1 1" << 255 << 255;
    QTest::newRow("turntable 3 semiauto") << 2 << 3 << 1 << 1 << 4 << "1 1 1 1" << 255 << 2;
    // Sub-mode -1 must give exactly the results of the "turntable 0" row.
    QTest::newRow("turntable -1 is 0") << 2 << -1 << 1 << 0 << 4 << "1 1 0 0" << 0 << 0;
    // The custom IO process owns all of it; the count is left as it was.
    QTest::newRow("custom process") << 3 << 2 << 1 << 1 << 6 << "0 1 0 0" << 0 << 0;
}

void TestParameterManager::derivesTheCycleAssignment()
{
    QFETCH(int, mode);
    QFETCH(int, subMode);
    QFETCH(int, product);
    QFETCH(int, semiAuto);
    QFETCH(int, count);
    QFETCH(QString, enabled);
    QFETCH(int, input0);
    QFETCH(int, input1);

    DataFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(setRow("numFailDetect", QStringLiteral("%1 %2 0 0 0 1 1 1").arg(mode).arg(subMode)));
    QVERIFY(setRow("system1", QStringLiteral("%1 %2 0 -1 0 0 0 100 1").arg(semiAuto).arg(product)));
    // A count that the load leaves untouched stays at 6, which is what the custom-process row
    // expects.
    detectionCount = 6;

    const SystemParameters record = loadedRecord();
    QCOMPARE(detectionCount, count);
    const QStringList firstFour = {QString::number(record.detectionEnabled[0]),
                                   QString::number(record.detectionEnabled[1]),
                                   QString::number(record.detectionEnabled[2]),
                                   QString::number(record.detectionEnabled[3])};
    QCOMPARE(firstFour.join(QLatin1Char(' ')), enabled);
    QCOMPARE(record.triggerInput[0], input0);
    QCOMPARE(record.triggerInput[1], input1);
}

void TestParameterManager::insertsRowsAFreshDatabaseLacks()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    // Deleting these rows puts the database into the state the load has to repair by inserting
    // them.
    const QStringList later = {"system7",  "system8",  "system9", "system10",
                               "system11", "system12", "mirror",  "enable"};
    for (const QString &key : later)
        QVERIFY(deleteRow(key));

    // Loading inserts the missing rows, so the rowValue checks below see the inserted text.
    const SystemParameters record = loadedRecord();
    QCOMPARE(rowValue("system7"), QStringLiteral("0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0"));
    // mid(1, 5) picks system8 to system12, each expected to be 20 zeros.
    for (const QString &key : later.mid(1, 5))
        QCOMPARE(rowValue(key), QString(QStringLiteral("0 ").repeated(20)).trimmed());
    QCOMPARE(rowValue("mirror"), QString(QStringLiteral("0 ").repeated(16)).trimmed());
    QCOMPARE(rowValue("enable"), QStringLiteral("1 1 1 1 1 1 1 1"));

    // The fields keep their initial values rather than the inserted zeros.
    for (int output = 0; output < kOutputs; ++output)
        QCOMPARE(record.outputInitialState[output], 1);
    for (int camera = 0; camera < kCameraPositions; ++camera)
        QCOMPARE(record.cameraEnabled[camera], 1);
    // These fields keep their initial values and do not take the inserted zeros.
    QCOMPARE(record.recordIntervalMinutes, 30);
    QCOMPARE(record.reserved[ReservedSlot::System8Position1], 2);
}

void TestParameterManager::saveAndLoadRoundTrip()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    ParameterManager &manager = ParameterManager::instance();

    // A mode stored as 7 loads as 0, and the next save writes 0.
    QVERIFY(setRow("numFailDetect", rowWith("numFailDetect", 1, "7")));
    SystemParameters record = loadedRecord();
    QVERIFY(manager.saveSystemParameters(record));
    QCOMPARE(rowValue("numFailDetect").section(QLatin1Char(' '), 0, 0), QStringLiteral("0"));

    // Quotes and SQL-looking text check that the password goes through the database unchanged, not
    // pasted into a statement.
    const QString password = QStringLiteral("it's \"quoted\" -- '); drop table sysparam; --");
    record.password = password;
    record.exposeTime = {1, 2, 3, 4, 5, 6, 7, 8};
    record.adjustPlus = {11, 12, 13, 14, 15, 16, 17, 18};
    record.sharp = {21, 22, 23, 24, 25, 26, 27, 28};
    record.contrast = {31, 32, 33, 34, 35, 36, 37, 38};
    record.gamma = {41, 42, 43, 44, 45, 46, 47, 48};
    record.coverDelay = {1, 2, 3, 4, 5, 6, 7, 8};
    record.colorCamera = {0, 1, 0, 1, 0, 1, 0, 1};
    record.mirrorVertical = {1, 0, 0, 0, 0, 0, 0, 1};
    record.cameraEnabled = {1, 1, 0, 0, 1, 0, 0, 0};
    record.temperatureRange = {0, 1, 2, 0, 1, 2, 0, 2};
    record.outputInitialState[4] = 1;
    record.screenOffSeconds = 45;
    // This setting is saved, and the reload below shows it as the running detectionMode.
    record.detectionModeSetting = 2; // chosen in the settings; the running mode stays
    // The language is saved from the global. Resetting it to 0 before the load shows that the load
    // restores 1.
    languageIndex = 1;
    QVERIFY(manager.saveSystemParameters(record));
    // The save replaces the clear text in the caller's record with the protected form.
    QVERIFY(PasswordHash::isProtected(record.password));

    languageIndex = 0;
    const SystemParameters back = loadedRecord();
    // Comparing the row texts checks every stored field at once, including the hashed password.
    QCOMPARE(ParameterManager::rowValues(back), ParameterManager::rowValues(record));
    QCOMPARE(back.detectionMode, 2);
    QCOMPARE(languageIndex, 1);
    QCOMPARE(back.outputInitialState[9], 1);
    QVERIFY(PasswordHash::matches(back.password, password));
    QVERIFY(!rowValue("password").contains(QLatin1String("quoted")));
}

void TestParameterManager::clearTextPasswordIsAcceptedOnceThenStoredHashed()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(setRow("password", "1234"));

    SystemParameters record = loadedRecord();
    // A clear-text row is still accepted on load.
    QVERIFY(PasswordHash::matches(record.password, "1234"));
    QVERIFY(ParameterManager::instance().saveSystemParameters(record));

    const QString stored = rowValue("password");
    QVERIFY(PasswordHash::isProtected(stored));
    QVERIFY(!stored.contains(QLatin1String("1234")));
    // The protected form stays under 100 characters, so it is not hit by the rule that drops
    // passwords of 100 characters.
    QVERIFY(stored.size() < 100);
    SystemParameters back = loadedRecord();
    QVERIFY(PasswordHash::matches(back.password, "1234"));
    QVERIFY(!PasswordHash::matches(back.password, "12345"));
    // The stored form is not itself accepted as a password.
    QVERIFY(!PasswordHash::matches(back.password, stored));

    // A stored form is kept as it is, not hashed again.
    QVERIFY(ParameterManager::instance().saveSystemParameters(back));
    QCOMPARE(rowValue("password"), stored);
}

void TestParameterManager::ignoresAPasswordOf100Characters()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    // Boundary: 100 characters load as an empty password, while 99 load unchanged.
    QVERIFY(setRow("password", QString(100, QLatin1Char('x'))));
    QCOMPARE(loadedRecord().password, QString());

    QVERIFY(setRow("password", QString(99, QLatin1Char('x'))));
    QCOMPARE(loadedRecord().password, QString(99, QLatin1Char('x')));
}

void TestParameterManager::keepsEveryReservedPosition()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    // Reserved positions (1-based) of each row, given values no check would touch.
    const QList<QPair<QString, QList<int>>> reserved = {
            {"numFailDetect", {5}},
            {"system2", {12}},
            {"system3", {10}},
            {"system6", {11}},
            {"system7", {2, 12, 14, 18}},
            {"system8", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
            {"system9", {1, 2, 3, 4, 5, 6, 7, 8}},
            {"system10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
            {"system11", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    QMap<QString, QString> written;
    // Reserved positions get a counter starting at 3. Example: numFailDetect 5→3, system2 12→4,
    // system3 10→5, system6 11→6, system7 2,12,14,18→7..10, and system8 positions 2 to 17 get 11
    // to 26.
    int value = 3;
    for (const auto &row : reserved) {
        QStringList numbers = rowValue(row.first).split(QLatin1Char(' '));
        for (int position : row.second)
            numbers[position - 1] =
                    QString::number(row.first == "system8" && position == 1 ? 7 : value++);
        written.insert(row.first, numbers.join(QLatin1Char(' ')));
        QVERIFY(setRow(row.first, written.value(row.first)));
    }

    SystemParameters record = loadedRecord();
    // debounceTime is stored at position 9 of system6, as the expected text below is updated to
    // show.
    record.debounceTime = 4; // a real change in a row with a reserved position
    QVERIFY(ParameterManager::instance().saveSystemParameters(record));
    // The expected system6 text takes the one real change. Every other reserved number must come
    // back exactly as written.
    written["system6"] = replaced(written.value("system6"), 9, "4");
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        QCOMPARE(qMakePair(it.key(), rowValue(it.key())), qMakePair(it.key(), it.value()));
}

void TestParameterManager::applyCycleAssignment_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("subMode");
    // The enums and records are built in memory: applyCycleAssignment is called directly, with no
    // database.
    QTest::addColumn<int>("ejectorPulseOnNg");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<int>("input0");
    QTest::addColumn<int>("input1");
    QTest::addColumn<QString>("outputs5to9");
    // side -1 stands for an empty optional in the comparison below.
    QTest::addColumn<int>("side"); // -1: left to the cycle

    // In standard mode the outputs start at the pulse flag. With pulse on NG, outputs 5 to 9 go
    // from all 1 to 0 0 0 1 1; without it, from all 0 to 1 1 1 0 0.
    QTest::newRow("standard, pulse on NG")
            << 0 << 0 << 1 << "1 1 9 9" << 0 << 0 << "0 0 0 1 1" << -1;
    QTest::newRow("standard") << 0 << 0 << 0 << "1 1 9 9" << 0 << 0 << "1 1 1 0 0" << -1;
    QTest::newRow("two-colour 0") << 1 << 0 << 1 << "1 1 0 0" << 0 << 2 << "1 1 1 1 1" << 1;
    QTest::newRow("two-colour 1") << 1 << 1 << 1 << "0 0 1 1" << 0 << 3 << "1 1 1 1 1" << 0;
    QTest::newRow("two-colour 3") << 1 << 3 << 1 << "1 1 1 1" << 0 << 255 << "1 1 1 1 1" << -1;
    QTest::newRow("turntable 1") << 2 << 1 << 1 << "0 0 1 1" << 3 << 3 << "1 1 1 1 1" << 0;
    QTest::newRow("turntable -1 counts as 2")
            << 2 << -1 << 1 << "1 1 1 1" << 255 << 255 << "1 1 1 1 1" << -1;
    // The custom process leaves every detection flag and trigger input at the 9 sentinel.
    QTest::newRow("custom process") << 3 << 0 << 1 << "9 9 9 9" << 9 << 9 << "1 1 1 1 1" << -1;
}

void TestParameterManager::applyCycleAssignment()
{
    QFETCH(int, mode);
    QFETCH(int, subMode);
    QFETCH(int, ejectorPulseOnNg);
    QFETCH(QString, enabled);
    QFETCH(int, input0);
    QFETCH(int, input1);
    QFETCH(QString, outputs5to9);
    QFETCH(int, side);

    SystemParameters record;
    record.detectionMode = mode;
    record.detectionSubMode = subMode;
    record.productDetectionEnabled = 1;
    record.ejectorPulseOnProductNg = ejectorPulseOnNg;
    // Standard mode starts the outputs at the pulse flag, and other modes start them all at 1, so
    // the expected outputs5to9 show what the call changed.
    record.outputInitialState.fill(ejectorPulseOnNg);
    if (mode != 0)
        record.outputInitialState.fill(1);
    // Filling with 9 makes any slot the call leaves alone show up as 9, as in the standard rows'
    // "1 1 9 9".
    record.detectionEnabled.fill(9);
    record.triggerInput.fill(9);
    detectionCount = 2;

    const std::optional<int> chosen = ParameterManager::applyCycleAssignment(record);
    QCOMPARE(chosen.value_or(-1), side);
    QStringList firstFour;
    for (int i = 0; i < 4; ++i)
        firstFour.append(QString::number(record.detectionEnabled[i]));
    QCOMPARE(firstFour.join(QLatin1Char(' ')), enabled);
    QCOMPARE(record.triggerInput[0], input0);
    QCOMPARE(record.triggerInput[1], input1);
    QStringList outputs;
    for (int i = 5; i < kOutputs; ++i)
        outputs.append(QString::number(record.outputInitialState[i]));
    QCOMPARE(outputs.join(QLatin1Char(' ')), outputs5to9);
    // The mode and the detection count change only at the next start.
    QCOMPARE(record.detectionMode, mode);
    // Unlike loading, which sets detectionCount to 4 for modes 1 and 2, this call leaves the count
    // and mode as they were.
    QCOMPARE(detectionCount, 2);
}

void TestParameterManager::readsAndWritesTheSerialBindingInSnDb()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    // Quote and dashes check that the serial goes through SN.db verbatim.
    QVERIFY(setRow("serialNB0", "ABC'DEF--1", "SN.db"));
    QVERIFY(setRow("serialNB1", "12345678", "SN.db")); // too short to bind
    // A deleted row loads as "0" and is written back as "0", as the rowValue check below shows.
    QVERIFY(deleteRow("serialNB2", "SN.db"));
    QVERIFY(setRow("serialNB3", QString(100, QLatin1Char('S')), "SN.db"));
    // The same row name in PARAM.db is not read: position 4 still loads empty.
    QVERIFY(setRow("serialNB4", "NOT-FROM-PARAM", "PARAM.db"));

    SystemParameters record = loadedRecord();
    QCOMPARE(record.serialNumbers[0], QStringLiteral("ABC'DEF--1"));
    QCOMPARE(record.serialNumbers[1], QString());
    QCOMPARE(record.serialNumbers[2], QStringLiteral("0"));
    QCOMPARE(record.serialNumbers[3], QString());
    QCOMPARE(record.serialNumbers[4], QString());
    // Only position 0 counts as bound. The short, the "0" and the 100-character entries do not.
    QCOMPARE(record.boundSerialCount, 1);
    QCOMPARE(rowValue("serialNB2", "SN.db"), QStringLiteral("0"));

    // A saved binding is what the next start reads.
    std::array<QString, kSerialPositions> entries;
    entries.fill(QStringLiteral("0"));
    entries[1] = QStringLiteral("SERIAL0001");
    entries[7] = QStringLiteral("SERIAL'0007");
    // The save writes every position, so serialNB0 becomes "0" and the bound count becomes 2.
    QVERIFY(ParameterManager::instance().saveSerialNumbers(entries));
    record = loadedRecord();
    QCOMPARE(record.serialNumbers[1], entries[1]);
    QCOMPARE(record.serialNumbers[7], entries[7]);
    QCOMPARE(record.boundSerialCount, 2);
    QCOMPARE(rowValue("serialNB0", "SN.db"), QStringLiteral("0"));
    // Saving serials leaves PARAM.db untouched.
    QCOMPARE(rowValue("serialNB4", "PARAM.db"), QStringLiteral("NOT-FROM-PARAM"));
}

void TestParameterManager::groupNumberAndIoNames()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(AtomicFile::write("sysadd.txt", "3\n"));
    // Ten lines are written, and ioNameLines returns only the first eight.
    QVERIFY(AtomicFile::write("name.txt", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n"));
    QCOMPARE(loadedRecord().parameterGroup, 3);
    const auto names = ParameterManager::instance().ioNameLines();
    QVERIFY(names);
    QCOMPARE(*names, QStringList({"a", "b", "c", "d", "e", "f", "g", "h"}));

    // An empty or unreadable group number counts as missing and is written afresh.
    for (const QByteArray &content : {QByteArray(), QByteArray("x")}) {
        QFile file("sysadd.txt");
        // A plain QFile write is used so the file can be made empty or unreadable. The load then
        // reads group 0 and writes "0" back.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        QCOMPARE(loadedRecord().parameterGroup, 0);
        QCOMPARE(AtomicFile::read("sysadd.txt").value_or("none"), QByteArray("0"));
    }
}

namespace {

// Each value names one way damage() breaks the files of a fresh data folder.
enum class Damage {
    MissingParam,
    MissingSerial,
    DamagedSerial,
    DamagedParam,
    EmptyParam,
    TruncatedParam,
    MissingParamWithoutDefault
};

bool damage(Damage kind)
{
    switch (kind) {
    case Damage::MissingParam:
        return QFile::remove("PARAM.db");
    case Damage::MissingSerial:
        return QFile::remove("SN.db");
    case Damage::DamagedSerial:
        return wreck("SN.db");
    case Damage::DamagedParam:
        return wreck("PARAM.db");
    case Damage::EmptyParam:
        return overwrite("PARAM.db", QByteArray());
    case Damage::TruncatedParam:
        // Cuts PARAM.db to a third of its size, leaving a damaged but nonempty file.
        return QFile::resize("PARAM.db", QFileInfo("PARAM.db").size() / 3);
    case Damage::MissingParamWithoutDefault:
        // Also removes the group default copy, so recovery has nothing to fall back on.
        return QFile::remove("PARAM.db") && QFile::remove("paraGroup/default/PARAM.db");
    }
    // Reached only for a value outside the enum, such as an int cast from a bad data row.
    return false;
}

} // namespace

void TestParameterManager::openingMissingOrDamagedDatabases_data()
{
    // Carried as int because Damage has no metatype, and cast back in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<ParameterStatus>("status");
    QTest::addColumn<bool>("defaultUsable");

    QTest::newRow("PARAM.db missing")
            << int(Damage::MissingParam) << ParameterStatus::ParameterFileError << true;
    QTest::newRow("SN.db missing")
            << int(Damage::MissingSerial) << ParameterStatus::Restarting << true;
    QTest::newRow("SN.db damaged")
            << int(Damage::DamagedSerial) << ParameterStatus::Restarting << true;
    QTest::newRow("PARAM.db damaged")
            << int(Damage::DamagedParam) << ParameterStatus::ParameterFileError << true;
    QTest::newRow("PARAM.db empty")
            << int(Damage::EmptyParam) << ParameterStatus::ParameterFileError << true;
    QTest::newRow("PARAM.db truncated")
            << int(Damage::TruncatedParam) << ParameterStatus::ParameterFileError << true;
    QTest::newRow("no default copy") << int(Damage::MissingParamWithoutDefault)
                                     << ParameterStatus::ParameterFileError << false;
}

void TestParameterManager::openingMissingOrDamagedDatabases()
{
    QFETCH(int, kind);
    QFETCH(ParameterStatus, status);
    QFETCH(bool, defaultUsable);

    DataFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(damage(Damage(kind)));
    // Captured before initialize, so the checks can tell whether anything was written. For a
    // missing file it is empty.
    const QByteArray before = contents("PARAM.db");
    RecordingCommands commands;
    ParameterManager &manager = ParameterManager::instance();

    QCOMPARE(manager.initialize(), status);
    if (status == ParameterStatus::Restarting) {
        // An SN.db fault asks for one restart and leaves both databases passing the integrity
        // check.
        QCOMPARE(commands.calls, QStringList {"restart"});
        // The regions went with a missing parameter database.
        QCOMPARE(manager.runningOnDefaults(), Damage(kind) == Damage::MissingParam);
        QVERIFY(integrityOk("PARAM.db"));
        QVERIFY(integrityOk("SN.db"));
        // A damaged SN.db is kept aside as SN.db.damaged, while a missing one leaves no such file.
        QCOMPARE(QFile::exists("SN.db.damaged"), Damage(kind) == Damage::DamagedSerial);
        commands.calls.clear();
        // The repair happened on the first call, so the second start is Ready with no command
        // issued.
        QCOMPARE(manager.initialize(), ParameterStatus::Ready); // no second restart
        QVERIFY(commands.calls.isEmpty());
        return;
    }

    // Never a restart, and nothing is replaced before the operator accepts the default copy.
    QVERIFY(commands.calls.isEmpty());
    // A PARAM.db fault only reports the error. The file is left as it was until recovery.
    QCOMPARE(contents("PARAM.db"), before);
    ScriptedQuestions accepting(true);
    QCOMPARE(manager.recoverParameterFile(accepting),
             defaultUsable ? ParameterStatus::Ready : ParameterStatus::ParameterFileError);
    QCOMPARE(accepting.asked.size(), 1);
    QVERIFY(commands.calls.isEmpty());
    if (!defaultUsable)
        return;
    // The damaged bytes are kept as PARAM.db.damaged. For a missing PARAM.db both sides read
    // empty, because contents() returns empty for a missing file.
    QCOMPARE(contents("PARAM.db.damaged"), before);
}

namespace {

// The states of a backup file that restoresTheBestCopyOfADamagedDatabase sets up.
enum class Copy { Absent, Intact, Damaged };

} // namespace

// Lets QTest::addColumn take Copy values.
Q_DECLARE_METATYPE(Copy)

void TestParameterManager::restoresTheBestCopyOfADamagedDatabase_data()
{
    QTest::addColumn<Copy>("goodCopy");
    QTest::addColumn<Copy>("groupBackup");
    QTest::addColumn<bool>("defaultUsable");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<ParameterStatus>("status");
    QTest::addColumn<int>("exposure"); // loaded: 1 last good copy, 2 group, 30 default
    QTest::addColumn<bool>("onDefaults");
    QTest::addColumn<bool>("missing"); // PARAM.db deleted rather than damaged

    // Order of sources checked by the rows: the last good copy, then the group backup, then the
    // factory default. Only the factory default leaves the manager running on defaults.
    const auto ready = ParameterStatus::Ready;
    const auto stopped = ParameterStatus::ParameterFileError;
    QTest::newRow("last good copy first")
            << Copy::Intact << Copy::Intact << true << true << ready << 1 << false << false;
    QTest::newRow("damaged good copy: group backup")
            << Copy::Damaged << Copy::Intact << true << true << ready << 2 << false << false;
    QTest::newRow("no good copy: group backup")
            << Copy::Absent << Copy::Intact << true << true << ready << 2 << false << false;
    QTest::newRow("both damaged: factory default")
            << Copy::Damaged << Copy::Damaged << true << true << ready << 30 << true << false;
    QTest::newRow("current group is the default one")
            << Copy::Absent << Copy::Absent << true << true << ready << 30 << true << false;
    // A refused recovery stops with the error and expects no exposure, marked -1.
    QTest::newRow("operator declines")
            << Copy::Intact << Copy::Intact << true << false << stopped << -1 << false << false;
    QTest::newRow("nothing usable left")
            << Copy::Damaged << Copy::Absent << false << true << stopped << -1 << false << false;
    // A deleted database is no reason to drop the plant's settings either.
    QTest::newRow("missing: last good copy")
            << Copy::Intact << Copy::Intact << true << true << ready << 1 << false << true;
    QTest::newRow("missing: group backup")
            << Copy::Absent << Copy::Intact << true << true << ready << 2 << false << true;
    QTest::newRow("missing: factory default")
            << Copy::Absent << Copy::Absent << true << true << ready << 30 << true << true;
    QTest::newRow("missing: operator declines")
            << Copy::Intact << Copy::Absent << true << false << stopped << -1 << false << true;
}

void TestParameterManager::restoresTheBestCopyOfADamagedDatabase()
{
    QFETCH(Copy, goodCopy);
    QFETCH(Copy, groupBackup);
    QFETCH(bool, defaultUsable);
    QFETCH(bool, accept);
    QFETCH(ParameterStatus, status);
    QFETCH(int, exposure);
    QFETCH(bool, onDefaults);
    QFETCH(bool, missing);

    DataFolder folder;
    QVERIFY(folder.isValid());
    RecordingCommands commands;
    ParameterManager &manager = ParameterManager::instance();
    // A started and saved manager gives the last good copy exposure 1, as
    // theGoodCopyFollowsEverySuccessfulSave shows.
    QCOMPARE(manager.initialize(), ParameterStatus::Ready);
    SystemParameters record = manager.live();
    QVERIFY(saveExposure(record, 1));
    // Closing the database lets the test replace and break its files underneath the manager.
    manager.closeParameterDatabase();
    const QString goodFile = ParameterManager::goodCopyFile();
    if (goodCopy == Copy::Absent)
        QVERIFY(QFile::remove(goodFile));
    if (goodCopy == Copy::Damaged)
        QVERIFY(wreck(goodFile));

    // "Mould-7" sorts before "default": the current group is number 0 either way.
    const QString group = QStringLiteral("Mould-7");
    const QString groupFile = QStringLiteral("paraGroup/%1/PARAM.db").arg(group);
    QVERIFY(AtomicFile::write("sysadd.txt", "0"));
    if (groupBackup != Copy::Absent) {
        QVERIFY(QDir().mkpath(QFileInfo(groupFile).path()));
        // The group backup is the default copy with exposure 2, so the loaded value shows which
        // source was used.
        QVERIFY(QFile::copy("paraGroup/default/PARAM.db", groupFile));
        QVERIFY(setRow("exposeTime", "2 2 2 2", groupFile));
    }
    if (groupBackup == Copy::Damaged)
        QVERIFY(wreck(groupFile));
    if (!defaultUsable)
        QVERIFY(wreck("paraGroup/default/PARAM.db"));

    QVERIFY(missing ? QFile::remove("PARAM.db") : wreck("PARAM.db"));
    const QByteArray damaged = contents("PARAM.db");
    // -7 marks the live record, so a refused recovery can be seen to leave it untouched.
    manager.live().exposeTime.fill(-7);
    QCOMPARE(manager.initialize(), ParameterStatus::ParameterFileError);

    ScriptedQuestions questions(accept);
    QCOMPARE(manager.recoverParameterFile(questions), status);
    // One box, which says what happened and names the group it would restore.
    QCOMPARE(questions.asked.size(), 1);
    // The question opens with a fixed text for a missing file, or with the
    // SystemParameterFileError message for a damaged one.
    QVERIFY(questions.asked.at(0).startsWith(missing ? QStringLiteral("系统参数文件丢失！")
                                                     : text(Msg::SystemParameterFileError)));
    // The group name appears in the question only when the group backup is the source to restore.
    QCOMPARE(questions.asked.at(0).contains(group), exposure == 2);
    QCOMPARE(manager.runningOnDefaults(), onDefaults);
    QVERIFY(commands.calls.isEmpty());

    if (status != ParameterStatus::Ready) {
        QCOMPARE(manager.live().exposeTime[0], -7);
        QCOMPARE(QFile::exists("PARAM.db"), !missing);
        // A refusal changes no file: the broken or missing PARAM.db stays as it was and nothing is
        // moved aside.
        QCOMPARE(contents("PARAM.db"), damaged);
        QVERIFY(!QFile::exists("PARAM.db.damaged"));
        return;
    }
    QCOMPARE(manager.live().exposeTime[0], exposure);
    QCOMPARE(storedExposure("PARAM.db"), exposure);
    // A missing PARAM.db leaves nothing to move aside. Both contents() calls then read empty, so
    // the comparison still holds.
    QCOMPARE(QFile::exists("PARAM.db.damaged"), !missing);
    QCOMPARE(contents("PARAM.db.damaged"), damaged);
    // A last good copy that was used is still there for the next time.
    if (exposure == 1)
        QCOMPARE(storedExposure(goodFile), 1);
}

void TestParameterManager::runsOnDefaultsUntilTheMarkerIsCleared()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    RecordingCommands commands;
    ParameterManager &manager = ParameterManager::instance();
    QCOMPARE(manager.initialize(), ParameterStatus::Ready);
    QVERIFY(!manager.runningOnDefaults());
    SystemParameters record = manager.live();
    QVERIFY(saveExposure(record, 1));
    manager.closeParameterDatabase();

    // Deleted, with a last good copy that is damaged too: only the factory defaults are left.
    QVERIFY(QFile::remove("PARAM.db"));
    QVERIFY(wreck(ParameterManager::goodCopyFile()));
    const QByteArray goodCopy = contents(ParameterManager::goodCopyFile());
    QCOMPARE(manager.initialize(), ParameterStatus::ParameterFileError);
    ScriptedQuestions accepting(true);
    QCOMPARE(manager.recoverParameterFile(accepting), ParameterStatus::Ready);
    QVERIFY(manager.runningOnDefaults());
    // The marker file records why the manager runs on defaults.
    QVERIFY(contents(ParameterManager::defaultsMarkerFile()).contains("PARAM.db was missing"));
    QCOMPARE(manager.live().exposeTime[0], 30);
    // The marker survives a restart: the next start still runs on defaults.
    QCOMPARE(manager.initialize(), ParameterStatus::Ready);
    QVERIFY(manager.runningOnDefaults());
    QVERIFY(commands.calls.isEmpty());

    // Neither the start nor a save on defaults replaces the last good copy.
    record = manager.live();
    QVERIFY(saveExposure(record, 3));
    // While on defaults, the last good copy keeps its wrecked bytes, not the saved exposure 3.
    QCOMPARE(contents(ParameterManager::goodCopyFile()), goodCopy);

    QVERIFY(manager.clearDefaultsMarker());
    QVERIFY(!manager.runningOnDefaults());
    // After the marker is cleared, saves update the good copy again.
    QVERIFY(saveExposure(record, 4));
    QCOMPARE(storedExposure(ParameterManager::goodCopyFile()), 4);
}

void TestParameterManager::damagedRowsAreNeverReadAsZero_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("goodCopy");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("loaded");
    // damaged holds the positions the notice must name: "2" for one field, or "1, 2, ..., 8" for a
    // blank row.
    QTest::addColumn<QString>("damaged"); // the positions named, empty for a whole row

    // The plant saved exposure 55; the factory's is 30.
    QTest::newRow("good row, a camera switched off")
            << "enable"
            << "1 0 1 1 1 1 1 1" << true << "cameraEnabled1" << 0 << "";
    QTest::newRow("trailing garbage: the last good value")
            << "exposeTime"
            << "55 55x 55 55" << true << "exposeTime1" << 55 << "2";
    QTest::newRow("trailing garbage without a good copy: the factory value")
            << "exposeTime"
            << "55 55x 55 55" << false << "exposeTime1" << 30 << "2";
    QTest::newRow("a word keeps the camera on")
            << "enable"
            << "1 yes 1 1 1 1 1 1" << true << "cameraEnabled1" << 1 << "2";
    QTest::newRow("empty field keeps the product detection on")
            << "system1"
            << "0  0 -1 0 0 0 100 1" << true << "productDetectionEnabled" << 1 << "2";
    QTest::newRow("blank row keeps every camera on")
            << "enable"
            << "" << false << "cameraEnabled7" << 1 << "1, 2, 3, 4, 5, 6, 7, 8";
    QTest::newRow("overflowing number")
            << "exposeTime"
            << "55 99999999999 55 55" << true << "exposeTime1" << 55 << "2";
}

void TestParameterManager::damagedRowsAreNeverReadAsZero()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(bool, goodCopy);
    QFETCH(QString, field);
    QFETCH(int, loaded);
    QFETCH(QString, damaged);

    DataFolder folder;
    QVERIFY(folder.isValid());
    ParameterManager &manager = ParameterManager::instance();
    QCOMPARE(manager.initialize(), ParameterStatus::Ready);
    SystemParameters record = manager.live();
    // Saving 55 puts that value in the good copy, which the damaged-row cases fall back on.
    QVERIFY(saveExposure(record, 55));
    manager.closeParameterDatabase();
    if (!goodCopy)
        QVERIFY(QFile::remove(ParameterManager::goodCopyFile()));
    // Read after the optional removal, so it is empty when no good copy exists.
    const QByteArray lastGood = contents(ParameterManager::goodCopyFile());
    QVERIFY(setRow(key, stored));

    WarningCatcher warnings;
    QCOMPARE(manager.initialize(), ParameterStatus::Ready);
    QCOMPARE(fields().value(field)(manager.live()), loaded);
    // Loading writes nothing over the stored text.
    QCOMPARE(rowValue(key), stored);
    if (damaged.isEmpty()) {
        QCOMPARE(manager.damagedRows(), QStringList());
        return;
    }
    // The last good copy keeps the plant's values until the row is whole again.
    QCOMPARE(contents(ParameterManager::goodCopyFile()), lastGood);
    QCOMPARE(manager.damagedRows().size(), 1);
    const QString notice = manager.damagedRows().first();
    QVERIFY2(notice.contains(key) && notice.contains(damaged), qPrintable(notice));
    const QString logged = QStringLiteral("table sysparam, row %1, position %2")
                                   .arg(key, damaged.section(QLatin1Char(','), 0, 0));
    QVERIFY2(!warnings.messages().filter(logged).isEmpty(),
             qPrintable(warnings.messages().join('\n')));

    // A save writes every row whole again, and the good copy follows from then on.
    QVERIFY(manager.saveSystemParameters(manager.live()));
    QCOMPARE(manager.damagedRows(), QStringList());
    QCOMPARE(ParameterManager::rowValues(manager.live()).value(key), rowValue(key));
    QCOMPARE(manager.initialize(), ParameterStatus::Ready);
    QCOMPARE(manager.damagedRows(), QStringList());
    QCOMPARE(fields().value(field)(manager.live()), loaded);
    // After the repair, the good copy holds the same row text as PARAM.db.
    QCOMPARE(rowValue(key, ParameterManager::goodCopyFile()), rowValue(key));
}

void TestParameterManager::theGoodCopyFollowsEverySuccessfulSave()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    ParameterManager &manager = ParameterManager::instance();
    const QString goodFile = ParameterManager::goodCopyFile();
    QCOMPARE(manager.initialize(), ParameterStatus::Ready);
    // A start alone already writes a good copy holding the factory exposure 30.
    QCOMPARE(storedExposure(goodFile), 30); // a start keeps one too

    SystemParameters record = manager.live();
    for (int exposure : {1, 2}) {
        QVERIFY(saveExposure(record, exposure));
        QCOMPARE(storedExposure(goodFile), exposure);
    }
    QVERIFY(integrityOk(goodFile));

    // A save the database refuses part-way leaves both files as they were.
    {
        QSqlQuery query(manager.parameterDatabase());
        // The trigger aborts every update of sysparam, so the save fails part-way with the
        // trigger's message.
        QVERIFY(Database::exec(query,
                               "create trigger refuse before update on sysparam "
                               "begin select raise(abort, 'refused'); end"));
    }
    QString error;
    QVERIFY(!saveExposure(record, 3, &error));
    QVERIFY2(error.contains("refused"), qPrintable(error));
    QCOMPARE(storedExposure("PARAM.db"), 2);
    QCOMPARE(storedExposure(goodFile), 2);
    // No hidden file starting with a dot is left behind in the folder after the refused save.
    QCOMPARE(QDir().entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression("^\\.")),
             QStringList());
}

// Provides main for the test without creating a GUI application.
QTEST_GUILESS_MAIN(TestParameterManager)
#include "tst_parametermanager.moc"
