#include "params/parametermanager.h"

#include "base/atomicfile.h"
#include "base/clock.h"
#include "base/database.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "base/systemcommands.h"
#include "params/defaultdata.h"
#include "params/parameterfiles.h"
#include "params/parametergroups.h"
#include "params/parameterrows.h"
#include "params/passwordhash.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <unistd.h>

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
    limit(r.registrationMethod, 0, 1, 0);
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

// The detection count of modes 0..2; 0 in mode 3, where the custom IO process sets the count,
// the enables and the inputs itself.
int assignCycle(SystemParameters &r)
{
    switch (r.detectionMode) {
    case 0:
        assignStandard(r);
        return 2;
    case 1:
    case 2:
        if (r.detectionSubMode < 0 || r.detectionSubMode > 3)
            r.detectionSubMode = 0;
        assignPairs(r, qMin(r.detectionSubMode, 2));
        return 4;
    default:
        return 0;
    }
}

void deriveCycleAssignment(SystemParameters &r)
{
    if (const int count = assignCycle(r))
        detectionCount = count;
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

bool writeRows(QSqlDatabase database, const QMap<QString, QString> &values,
               const QMap<QString, QString> &otherRows, QString *error)
{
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
    for (auto row = otherRows.cbegin(); row != otherRows.cend(); ++row) {
        if (!storeValue(query, row.key(), row.value(), error))
            return false;
    }
    if (!transaction.commit()) {
        if (error)
            *error = database.lastError().text();
        return false;
    }
    return true;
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

// As isUsable(), for a file nobody keeps open: a copy that is about to be renamed or copied.
bool isUsableCopy(const QString &file, QString *error)
{
    const bool usable = isUsable(file, error);
    Database::close(file);
    return usable;
}

bool syncFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && ::fsync(file.handle()) == 0;
}

// Beside the file under a hidden name, so that no listing of the data folder takes it for one.
QString stagingName(const QString &file)
{
    return QLatin1Char('.') + file + QStringLiteral(".new");
}

// The current group as "sysadd.txt" names it; empty when it names none. The live record is not
// loaded yet when this is needed.
QString currentGroupName()
{
    bool ok = false;
    const int number = AtomicFile::read(ParameterManager::groupNumberFile())
                               .value_or(QByteArray())
                               .trimmed()
                               .toInt(&ok);
    return ok ? ParameterGroups::groupNames().value(number) : QString();
}

// The sysparam values of a copy nobody keeps open, by key; keys it lacks or that cannot be read
// (a damaged or missing copy) are left out.
QMap<QString, QString> rowsOf(const QString &file, const QVector<DamagedRow> &damaged)
{
    QMap<QString, QString> values;
    {
        QSqlDatabase database = Database::open(file, nullptr, true);
        QSqlQuery query(database);
        QString value;
        for (const DamagedRow &row : damaged) {
            if (database.isOpen() && selectValue(query, row.key, &value))
                values.insert(row.key, value);
        }
    }
    Database::close(file);
    return values;
}

// Gives each unreadable position of the damaged rows the number the last good copy holds there,
// or the factory default's where that copy has none: the plant's own setting where it survives,
// and never a 0 that would switch a camera or a detection off. The clamp stays withheld until
// the row is written again, so the value only keeps the checks running and is what the settings
// screens show for saving.
void takeFallbacks(const QVector<DamagedRow> &damaged, const QVector<ParameterRows::Row> &rows)
{
    const QMap<QString, QString> lastGood = rowsOf(ParameterManager::goodCopyFile(), damaged);
    for (const DamagedRow &row : damaged) {
        const auto found =
                std::find_if(rows.cbegin(), rows.cend(),
                             [&row](const ParameterRows::Row &r) { return r.key == row.key; });
        const int positions = found->positions.size();
        const StoredNumbers good(lastGood.value(row.key), positions);
        const StoredNumbers factory(DefaultData::parameterRow(row.key), positions);
        for (int index : row.stored.unreadable()) {
            const QByteArray stored = row.stored.field(index).toUtf8();
            if (index >= positions) {
                qWarning("%s, table sysparam, row %s, position %d holds \"%s\", not a number "
                         "(a position nothing reads)",
                         qUtf8Printable(ParameterManager::parameterFile()), qUtf8Printable(row.key),
                         index + 1, stored.constData());
                continue;
            }
            const char *source = "the last good copy's";
            std::optional<int> value = good.number(index);
            if (!value) {
                source = "the factory default";
                value = factory.number(index);
            }
            if (value)
                *found->positions.at(index) = *value;
            else
                source = "the initial value";
            qWarning("%s, table sysparam, row %s, position %d holds \"%s\", not a number: %s "
                     "%d is used until the row is saved again",
                     qUtf8Printable(ParameterManager::parameterFile()), qUtf8Printable(row.key),
                     index + 1, stored.constData(), source, *found->positions.at(index));
        }
    }
}

// The line the operator reads under the parameter-file error.
QString restoreQuestion(const ParameterCopy &copy)
{
    switch (copy.kind) {
    case ParameterCopy::Kind::LastGood:
        return QObject::tr("将恢复最近一次保存的参数。");
    case ParameterCopy::Kind::GroupBackup:
        return QObject::tr("将恢复参数组“%1”的备份。").arg(copy.group);
    case ParameterCopy::Kind::FactoryDefault:
        return QObject::tr("将恢复出厂默认参数，检测区域须重新设置。");
    case ParameterCopy::Kind::None:
        break;
    }
    return QObject::tr("没有可恢复的参数副本。");
}

} // namespace

ParameterManager &ParameterManager::instance()
{
    static ParameterManager *manager = new ParameterManager;
    return *manager;
}

ParameterStatus ParameterManager::initialize()
{
    m_parameterFileUnusable = false;
    m_parameterFileMissing = false;
    // A restore cut short must be finished or dropped before anything is read: running on a
    // mix of two groups' regions and templates would judge moulds wrongly.
    if (!ParameterGroups().recoverInterruptedOperations()) {
        qCritical("An interrupted parameter group change could not be put right");
        return ParameterStatus::ParameterFileError;
    }

    // "SN.db" holds nothing but the camera binding, which the cameras found at start fill in
    // again: an unusable one is rebuilt from its default copy and the program starts again from
    // a clean state.
    QString error;
    if (!isUsable(serialFile(), &error)) {
        if (!restoreFromDefault(serialFile(), &error)) {
            qCritical("Cannot rebuild %s: %s", qUtf8Printable(serialFile()), qUtf8Printable(error));
            return ParameterStatus::ParameterFileError;
        }
        SystemCommands::instance().restart();
        return ParameterStatus::Restarting;
    }
    // "PARAM.db" holds the plant's regions: missing or damaged, it is never replaced without the
    // operator, who is offered the plant's own last copy before the factory defaults.
    if (!QFileInfo::exists(parameterFile())) {
        qCritical("%s is missing", qUtf8Printable(parameterFile()));
        m_parameterFileUnusable = m_parameterFileMissing = true;
        return ParameterStatus::ParameterFileError;
    }
    if (!isUsable(parameterFile(), &error)) {
        qCritical("%s is damaged: %s", qUtf8Printable(parameterFile()), qUtf8Printable(error));
        m_parameterFileUnusable = true;
        return ParameterStatus::ParameterFileError;
    }

    m_live = SystemParameters();
    loadSystemParameters(m_live);
    m_edit = SystemParameters();
    keepGoodCopy();
    return ParameterStatus::Ready;
}

ParameterStatus ParameterManager::recoverParameterFile(OperatorQuestion &questions)
{
    const QString problem = text(Msg::SystemParameterFileError);
    if (!m_parameterFileUnusable) {
        // A parameter-group change that cannot be put right, or a serial database without a
        // usable default copy: no copy of the parameter database helps.
        questions.confirm(problem);
        return ParameterStatus::ParameterFileError;
    }
    const ParameterCopy copy = bestParameterCopy();
    const QString question = (m_parameterFileMissing ? QObject::tr("系统参数文件丢失！") : problem)
            + QLatin1Char('\n') + restoreQuestion(copy);
    if (copy.kind == ParameterCopy::Kind::None) {
        qCritical("No usable copy of %s is left", qUtf8Printable(parameterFile()));
        questions.confirm(question);
        return ParameterStatus::ParameterFileError;
    }

    qWarning("Offering to restore %s from %s", qUtf8Printable(parameterFile()),
             qUtf8Printable(copy.path));
    if (!questions.confirm(question)) {
        qCritical("The operator declined restoring %s from %s", qUtf8Printable(parameterFile()),
                  qUtf8Printable(copy.path));
        return ParameterStatus::ParameterFileError;
    }
    // Defaults are marked before they go in, so that no power cut can leave them unmarked.
    QString error = QStringLiteral("the factory defaults cannot be marked");
    const bool restored =
            (copy.kind != ParameterCopy::Kind::FactoryDefault
             || markRunningOnDefaults(QStringLiteral("%1 was %2")
                                              .arg(parameterFile(),
                                                   m_parameterFileMissing
                                                           ? QStringLiteral("missing")
                                                           : QStringLiteral("damaged"))))
            && replaceDatabase(copy.path, parameterFile(), &error);
    if (!restored) {
        qCritical("%s cannot be restored from %s: %s", qUtf8Printable(parameterFile()),
                  qUtf8Printable(copy.path), qUtf8Printable(error));
        return ParameterStatus::ParameterFileError;
    }
    // Whatever the second opening reports ends start-up's handling: no loop can form.
    return initialize();
}

ParameterCopy ParameterManager::bestParameterCopy()
{
    using Kind = ParameterCopy::Kind;
    QVector<ParameterCopy> candidates {{Kind::LastGood, goodCopyFile(), {}}};
    // Another group is another mould: only the current one's copy holds this plant's regions.
    const QString group = currentGroupName();
    if (!group.isEmpty() && group != DataFolders::defaultGroup()) {
        const QDir folder(DataFolders::groupFolder(group));
        candidates.append({Kind::GroupBackup, folder.filePath(parameterFile()), group});
    }
    candidates.append({Kind::FactoryDefault,
                       QDir(DataFolders::defaultGroupFolder()).filePath(parameterFile()),
                       {}});

    for (const ParameterCopy &candidate : qAsConst(candidates)) {
        if (!QFileInfo::exists(candidate.path))
            continue;
        QString error;
        if (isUsableCopy(candidate.path, &error))
            return candidate;
        qWarning("%s cannot be restored: %s", qUtf8Printable(candidate.path),
                 qUtf8Printable(error));
    }
    return {};
}

bool ParameterManager::restoreFromDefault(const QString &file, QString *error)
{
    return replaceDatabase(QDir(DataFolders::defaultGroupFolder()).filePath(file), file, error);
}

bool ParameterManager::replaceDatabase(const QString &source, const QString &file, QString *error)
{
    if (!Database::quickCheck(source, error))
        return false;
    Database::close(file);
    ParameterFiles &files = ParameterFiles::standard();
    // Staged and checked first: the unusable file is moved aside only once its replacement is
    // complete.
    const QString staged = stagingName(file);
    if (!files.removeTree(staged) || !files.copyFile(source, staged)) {
        if (error)
            *error = QStringLiteral("cannot copy %1").arg(source);
        files.removeTree(staged);
        return false;
    }
    if (!Database::quickCheck(staged, error)) {
        files.removeTree(staged);
        return false;
    }
    // A journal left beside the file belongs to it; SQLite would apply it to the fresh copy.
    const QString journal = file + QStringLiteral("-journal");
    if (QFileInfo::exists(file)) {
        const QString kept = file + QStringLiteral(".damaged");
        qWarning("Keeping the unusable %s as %s", qUtf8Printable(file), qUtf8Printable(kept));
        files.removeTree(kept);
        files.removeTree(kept + QStringLiteral("-journal"));
        if (!files.rename(file, kept)) {
            if (error)
                *error = QStringLiteral("cannot keep %1 as %2").arg(file, kept);
            files.removeTree(staged);
            return false;
        }
        if (QFileInfo::exists(journal))
            files.rename(journal, kept + QStringLiteral("-journal"));
    }
    files.removeTree(journal);
    if (!files.rename(staged, file)) {
        if (error)
            *error = QStringLiteral("cannot move %1 into place").arg(staged);
        return false;
    }
    qWarning("%s restored from %s", qUtf8Printable(file), qUtf8Printable(source));
    // Only a copy that opens cleanly may lead to a restart; anything else would loop.
    return isUsable(file, error);
}

bool ParameterManager::keepGoodCopy()
{
    if (runningOnDefaults()) {
        qInfo("Running on factory defaults: %s is left as it is", qUtf8Printable(goodCopyFile()));
        return false;
    }
    if (!m_damagedRows.isEmpty()) {
        qInfo("Damaged rows are not saved again yet: %s is left as it is",
              qUtf8Printable(goodCopyFile()));
        return false;
    }
    ParameterFiles &files = ParameterFiles::standard();
    const QString staged = stagingName(goodCopyFile());
    QString error;
    // VACUUM INTO writes a consistent snapshot through the open connection, which therefore
    // never has to be closed for it. SQLite does not sync the file it writes.
    bool copied = files.removeTree(staged);
    {
        QSqlQuery query(parameterDatabase());
        copied = copied
                && Database::exec(query, QStringLiteral("VACUUM INTO ?"),
                                  {QFileInfo(staged).absoluteFilePath()}, &error);
    }
    copied = copied && syncFile(staged) && isUsableCopy(staged, &error)
            && files.rename(staged, goodCopyFile());
    if (!copied) {
        qWarning("%s not refreshed, the previous copy stays: %s", qUtf8Printable(goodCopyFile()),
                 qUtf8Printable(error));
        files.removeTree(staged);
    }
    return copied;
}

bool ParameterManager::runningOnDefaults() const
{
    return QFileInfo::exists(defaultsMarkerFile());
}

bool ParameterManager::clearDefaultsMarker()
{
    if (!runningOnDefaults())
        return true;
    qInfo("Regions exist again: no longer running on factory defaults");
    return ParameterFiles::standard().removeTree(defaultsMarkerFile());
}

QStringList ParameterManager::damagedRows() const
{
    QStringList texts;
    for (const DamagedRow &row : m_damagedRows) {
        QStringList positions;
        for (int index : row.stored.unreadable())
            positions << QString::number(index + 1);
        texts << QObject::tr("系统参数“%1”第%2项已损坏，暂用最近保存的值或出厂值；"
                             "请检查系统参数并保存。")
                         .arg(row.key, positions.join(QStringLiteral(", ")));
    }
    return texts;
}

bool ParameterManager::markRunningOnDefaults(const QString &reason)
{
    qWarning("Running on factory defaults: %s", qUtf8Printable(reason));
    const QString line =
            Clock::now().toString(Qt::ISODate) + QLatin1Char(' ') + reason + QLatin1Char('\n');
    return ParameterFiles::standard().writeFile(defaultsMarkerFile(), line.toUtf8());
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
    m_damagedRows.clear();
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
        const StoredNumbers stored(value, row->positions.size());
        ParameterRows::parse(stored, row->positions);
        if (stored.isDamaged())
            m_damagedRows.append({key, stored});
    }
    if (!m_damagedRows.isEmpty())
        takeFallbacks(m_damagedRows, rows);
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

std::optional<int> ParameterManager::readCycleAssignment(QSqlDatabase database,
                                                         SystemParameters &record, QString *error)
{
    // Only these rows: others hold process-wide settings such as the language.
    static const QStringList keys {QStringLiteral("numFailDetect"), QStringLiteral("system1"),
                                   QStringLiteral("enable")};
    QSqlQuery query(database);
    for (const ParameterRows::Row &row : ParameterRows::rows(record, ParameterRows::Use::Load)) {
        if (!keys.contains(row.key))
            continue;
        if (!Database::exec(query, QStringLiteral("select value from sysparam where name=?"),
                            {row.key}, error))
            return std::nullopt;
        if (query.next())
            ParameterRows::parse(StoredNumbers(query.value(0).toString(), row.positions.size()),
                                 row.positions);
    }
    limit(record.detectionMode, 0, 3, 0);
    return assignCycle(record);
}

std::optional<QString> ParameterManager::readRow(QSqlDatabase database, const QString &key)
{
    QSqlQuery query(database);
    QString value;
    if (!selectValue(query, key, &value))
        return std::nullopt;
    return value;
}

bool ParameterManager::storeRow(QSqlDatabase database, const QString &key, const QString &value,
                                QString *error)
{
    QSqlQuery query(database);
    return storeValue(query, key, value, error);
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

bool ParameterManager::saveSystemParameters(SystemParameters &record, QString *error,
                                            const QMap<QString, QString> &otherRows)
{
    if (!record.password.isEmpty() && !PasswordHash::isProtected(record.password))
        record.password = PasswordHash::protect(record.password);
    if (!writeRows(parameterDatabase(), rowValues(record), otherRows, error))
        return false;
    if (!m_damagedRows.isEmpty())
        qInfo("The damaged system parameter rows are written again");
    m_damagedRows.clear();
    keepGoodCopy();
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
