#include "params/parametermanager.h"

#include "base/atomicfile.h"
#include "base/database.h"
#include "base/globals.h"
#include "base/systemcommands.h"
#include "params/parameterfiles.h"
#include "params/parametergroups.h"
#include "params/parameterrows.h"
#include "params/passwordhash.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kPasswordKey = QStringLiteral("password");
constexpr int kPasswordLimit = 100; // the row holds at most 99 characters
constexpr int kSerialMin = 9;
constexpr int kSerialLimit = 100;
constexpr int kNoSingleInput = 255;
constexpr int kIoNameLines = 8;

// A value outside [low, high] is replaced. Every range starts at 0 or above, so a negative value
// is out of range whether or not the comparison is taken as unsigned.
void limit(int &value, int low, int high, int replacement)
{
    if (value < low || value > high)
        value = replacement;
}

template<std::size_t N>
void limit(std::array<int, N> &values, int low, int high, int replacement)
{
    for (int &value : values)
        limit(value, low, high, replacement);
}

void applyRangeChecks(SystemParameters &r)
{
    limit(r.exposeTime, 0, 10000, 30);
    limit(r.adjustPlus, 0, 10000, 32);
    limit(r.sharp, 0, 10000, 0);
    limit(r.contrast, 0, 10000, 50);
    limit(r.gamma, 0, 10000, 70);
    limit(r.temperatureRange, 0, 2, 1);
    limit(r.reserved[ReservedSlot::System8Position1], 2, 8, 2);
    limit(r.detectionMode, 0, 3, 0);
    r.detectionModeSetting = r.detectionMode;
    for (int *value : {&r.preCutClamp, &r.mouldRecheckCount, &r.ngImageRecords, &r.okImageRecords,
                       &r.ejectorPulse, &r.clampPulse, &r.autoLogoutSeconds})
        limit(*value, 0, 10000, 0);
    limit(r.filterSize, 1, 100, 3);
    limit(r.alarmArea, 1, 99999, 100);
    limit(r.maxTemplates, 1, 100, 10);
    limit(r.motionCorrection, -1, 0, -1);
    limit(r.rotationAngle, 0, 180, 0);
    limit(r.amplify, 0, 4, 0);
    limit(r.maxOffset, 1, 8000, 8000);
    if (r.screenOffSeconds != 0)
        limit(r.screenOffSeconds, 30, 9999, 600);
    limit(r.grabSpeed, 0, 100, 12);
    limit(r.inputTimeout, 0, 100000000, 60);
    languageIndex = sanitizedLanguageIndex(languageIndex);
    limit(r.ioPort, 0, 100, 0);
    limit(r.minSpot, 1, 100, 3);
}

// With every region algorithm switched off no region could be drawn; the defect comparison is
// the one that always makes sense.
void ensureAnAlgorithm(SystemParameters &r)
{
    if (!r.defectAlgorithmEnabled && !r.spotAlgorithmEnabled && !r.blackAreaEnabled
        && !r.whiteAreaEnabled && !r.whiteNumberEnabled && !r.similarityEnabled)
        r.defectAlgorithmEnabled = 1;
}

// Which detections run and which input starts detections 0 and 1, for modes 1 (two-colour) and
// 2 (turntable). subMode is already 0, 1 or 2 (2 stands for 2 and 3).
void assignPairs(SystemParameters &r, int subMode)
{
    const int p = r.productDetectionEnabled ? 1 : 0;
    const std::array<int, 4> enabled[] = {{p, 1, 0, 0}, {0, 0, p, 1}, {p, 1, p, 1}};
    std::copy(enabled[subMode].cbegin(), enabled[subMode].cend(), r.detectionEnabled.begin());
    if (r.detectionMode == 2) {
        constexpr int kTurntableInput[] = {0, 3, kNoSingleInput};
        r.triggerInput[0] = kTurntableInput[subMode];
        r.triggerInput[1] = r.semiAuto ? 2 : r.triggerInput[0];
    } else {
        constexpr int kTwoColourInput[] = {2, 3, kNoSingleInput};
        r.triggerInput[0] = 0;
        r.triggerInput[1] = kTwoColourInput[subMode];
    }
}

void assignStandard(SystemParameters &r)
{
    r.detectionEnabled[0] = r.productDetectionEnabled ? 1 : 0;
    r.detectionEnabled[1] = 1;
    r.triggerInput[0] = 0;
    r.triggerInput[1] = r.semiAuto ? 2 : 0;
}

void deriveCycleAssignment(SystemParameters &r)
{
    switch (r.detectionMode) {
    case 0:
        assignStandard(r);
        detectionCount = 2;
        break;
    case 1:
    case 2:
        if (r.detectionSubMode < 0 || r.detectionSubMode > 3)
            r.detectionSubMode = 0;
        assignPairs(r, qMin(r.detectionSubMode, 2));
        detectionCount = 4;
        break;
    default:
        // The custom IO process sets the count, the enables and the inputs itself.
        break;
    }
}

bool selectValue(QSqlQuery &query, const QString &key, QString *value)
{
    if (!Database::exec(query, QStringLiteral("select value from sysparam where name=?"), {key})
        || !query.next())
        return false;
    *value = query.value(0).toString();
    return true;
}

// Updates the row of key, or adds it when a database lacks it, so that a saved value is never
// dropped silently.
bool storeValue(QSqlQuery &query, const QString &key, const QString &value, QString *error)
{
    if (!Database::exec(query, QStringLiteral("update sysparam set value=? where name=?"),
                        {value, key}, error))
        return false;
    if (query.numRowsAffected() > 0)
        return true;
    return Database::exec(query, QStringLiteral("insert into sysparam (name, value) values (?, ?)"),
                          {key, value}, error);
}

// A database that opens but has no readable sysparam table is as unusable as a damaged one.
bool isUsable(const QString &file, QString *error)
{
    if (!Database::quickCheck(file, error))
        return false;
    QSqlDatabase database = Database::open(file, error, true);
    QSqlQuery query(database);
    if (!database.isOpen()
        || !Database::exec(query, QStringLiteral("select count(*) from sysparam"), {}, error)) {
        Database::close(file);
        return false;
    }
    return true;
}

} // namespace

ParameterManager &ParameterManager::instance()
{
    static ParameterManager *manager = new ParameterManager;
    return *manager;
}

ParameterStatus ParameterManager::initialize()
{
    // A restore cut short must be finished or dropped before anything is read: running on a
    // mix of two groups' regions and templates would judge moulds wrongly.
    if (!ParameterGroups().recoverInterruptedOperations()) {
        qCritical("An interrupted parameter group change could not be put right");
        return ParameterStatus::ParameterFileError;
    }

    // A missing database is rebuilt from its default copy and the program starts again from a
    // clean state. A damaged "PARAM.db" is never replaced without the operator's consent.
    QString error;
    bool restored = false;
    if (!QFileInfo::exists(parameterFile())) {
        if (!restoreFromDefault(parameterFile(), &error)) {
            qCritical("Cannot rebuild %s: %s", qUtf8Printable(parameterFile()),
                      qUtf8Printable(error));
            return ParameterStatus::ParameterFileError;
        }
        restored = true;
    }
    if (!isUsable(serialFile(), &error)) {
        if (!restoreFromDefault(serialFile(), &error)) {
            qCritical("Cannot rebuild %s: %s", qUtf8Printable(serialFile()), qUtf8Printable(error));
            return ParameterStatus::ParameterFileError;
        }
        restored = true;
    }
    if (restored) {
        SystemCommands::instance().restart();
        return ParameterStatus::Restarting;
    }
    if (!isUsable(parameterFile(), &error)) {
        qCritical("%s is damaged: %s", qUtf8Printable(parameterFile()), qUtf8Printable(error));
        return ParameterStatus::ParameterFileError;
    }

    m_live = SystemParameters();
    loadSystemParameters(m_live);
    m_edit = SystemParameters();
    return ParameterStatus::Ready;
}

bool ParameterManager::restoreDefaultParameters(QString *error)
{
    for (const QString &file : {parameterFile(), serialFile()}) {
        if (!isUsable(file, nullptr) && !restoreFromDefault(file, error))
            return false;
    }
    return true;
}

bool ParameterManager::restoreFromDefault(const QString &file, QString *error)
{
    const QString source = QDir(defaultFolder()).filePath(file);
    if (!Database::quickCheck(source, error))
        return false;
    Database::close(file);
    ParameterFiles &files = ParameterFiles::standard();
    // A journal left beside the file belongs to it; SQLite would apply it to the fresh copy.
    const QString journal = file + QStringLiteral("-journal");
    if (QFileInfo::exists(file)) {
        const QString kept = file + QStringLiteral(".damaged");
        qWarning("Keeping the unusable %s as %s", qUtf8Printable(file), qUtf8Printable(kept));
        files.removeTree(kept);
        files.removeTree(kept + QStringLiteral("-journal"));
        files.rename(file, kept);
        if (QFileInfo::exists(journal))
            files.rename(journal, kept + QStringLiteral("-journal"));
    }
    files.removeTree(journal);
    if (!files.copyFile(source, file)) {
        if (error)
            *error = QStringLiteral("cannot copy %1").arg(source);
        return false;
    }
    qWarning("%s restored from %s", qUtf8Printable(file), qUtf8Printable(source));
    // Only a copy that opens cleanly may lead to a restart; anything else would loop.
    return isUsable(file, error);
}

QSqlDatabase ParameterManager::parameterDatabase()
{
    return Database::open(parameterFile(), nullptr, true);
}

QSqlDatabase ParameterManager::serialDatabase()
{
    return Database::open(serialFile(), nullptr, true);
}

void ParameterManager::closeParameterDatabase()
{
    Database::close(parameterFile());
}

void ParameterManager::loadSystemParameters(SystemParameters &record)
{
    loadGroupNumber(record);
    loadRows(record);

    std::fill(record.outputInitialState.begin() + 5, record.outputInitialState.end(),
              record.outputInitialState[4]);
    applyRangeChecks(record);
    ensureAnAlgorithm(record);
    deriveCycleAssignment(record);

    m_ioNameLines.reset();
    if (const auto text = AtomicFile::read(ioNameFile()))
        m_ioNameLines = QString::fromUtf8(*text)
                                .remove(QLatin1Char('\r'))
                                .split(QLatin1Char('\n'))
                                .mid(0, kIoNameLines);

    loadSerialBinding(record);
}

void ParameterManager::loadGroupNumber(SystemParameters &record)
{
    bool ok = false;
    if (const auto text = AtomicFile::read(groupNumberFile()))
        record.parameterGroup = text->trimmed().toInt(&ok);
    if (!ok) {
        record.parameterGroup = 0;
        AtomicFile::write(groupNumberFile(), QByteArray::number(record.parameterGroup));
    }
}

void ParameterManager::loadRows(SystemParameters &record)
{
    QSqlQuery query(parameterDatabase());
    const QVector<ParameterRows::Row> rows = ParameterRows::rows(record, ParameterRows::Use::Load);
    for (const QString &key : ParameterRows::loadOrder()) {
        QString value;
        if (!selectValue(query, key, &value)) {
            if (ParameterRows::insertedWhenMissing().contains(key)) {
                Database::exec(query,
                               QStringLiteral("insert into sysparam (name, value) values (?, ?)"),
                               {key, ParameterRows::insertedValue(key)});
            }
            continue;
        }
        if (key == kPasswordKey) {
            if (value.size() < kPasswordLimit)
                record.password = value;
            continue;
        }
        const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                      [&key](const ParameterRows::Row &r) { return r.key == key; });
        Q_ASSERT(row != rows.cend());
        ParameterRows::parse(value, row->positions);
    }
}

void ParameterManager::loadSerialBinding(SystemParameters &record)
{
    QSqlQuery query(serialDatabase());
    record.boundSerialCount = 0;
    for (int position = 0; position < kSerialPositions; ++position) {
        const QString key = QStringLiteral("serialNB%1").arg(position);
        QString value;
        if (!selectValue(query, key, &value)) {
            Database::exec(query,
                           QStringLiteral("insert into sysparam (name, value) values (?, ?)"),
                           {key, QStringLiteral("0")});
            record.serialNumbers[position] = QStringLiteral("0");
            continue;
        }
        if (value.size() >= kSerialMin && value.size() < kSerialLimit) {
            record.serialNumbers[position] = value;
            ++record.boundSerialCount;
        }
    }
}

QMap<QString, QString> ParameterManager::rowValues(const SystemParameters &record)
{
    SystemParameters copy = record;
    QMap<QString, QString> values;
    for (const ParameterRows::Row &row : ParameterRows::rows(copy, ParameterRows::Use::Save))
        values.insert(row.key, ParameterRows::format(row.positions));
    values.insert(kPasswordKey, record.password);
    return values;
}

bool ParameterManager::saveSystemParameters(SystemParameters &record, QString *error)
{
    if (!record.password.isEmpty() && !PasswordHash::isProtected(record.password))
        record.password = PasswordHash::protect(record.password);
    const QMap<QString, QString> values = rowValues(record);

    QSqlDatabase database = parameterDatabase();
    Transaction transaction(database);
    if (!transaction.isActive()) {
        if (error)
            *error = database.lastError().text();
        return false;
    }
    QSqlQuery query(database);
    for (const QString &key : ParameterRows::saveOrder()) {
        if (!storeValue(query, key, values.value(key), error))
            return false;
    }
    if (!transaction.commit()) {
        if (error)
            *error = database.lastError().text();
        return false;
    }
    return true;
}

bool ParameterManager::saveParameterGroupNumber()
{
    return AtomicFile::write(groupNumberFile(), QByteArray::number(m_live.parameterGroup));
}

bool ParameterManager::saveSerialNumbers(const std::array<QString, kSerialPositions> &entries)
{
    QSqlDatabase database = serialDatabase();
    Transaction transaction(database);
    QSqlQuery query(database);
    for (int position = 0; position < kSerialPositions; ++position) {
        if (!storeValue(query, QStringLiteral("serialNB%1").arg(position), entries[position],
                        nullptr))
            return false;
    }
    return transaction.commit();
}

std::optional<int> ParameterManager::applyCycleAssignment(SystemParameters &record)
{
    switch (record.detectionMode) {
    case 0: {
        assignStandard(record);
        const int idle = record.ejectorPulseOnProductNg ? 0 : 1;
        std::fill(record.outputInitialState.begin() + 5, record.outputInitialState.begin() + 8,
                  idle);
        return std::nullopt;
    }
    case 1:
    case 2: {
        const int subMode = record.detectionSubMode == 0 || record.detectionSubMode == 1
                ? record.detectionSubMode
                : 2;
        assignPairs(record, subMode);
        if (subMode == 2)
            return std::nullopt;
        return subMode == 0 ? 1 : 0;
    }
    default:
        return std::nullopt;
    }
}
