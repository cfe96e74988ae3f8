#include "params/parametergroups.h"

#include "base/atomicfile.h"
#include "base/database.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "base/panel.h"
#include "base/panelsettings.h"
#include "base/systemcommands.h"
#include "params/parameterfiles.h"
#include "params/parametermanager.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// A restore is staged in a hidden folder of the working folder: "new" holds the group's copy,
// "old" receives what it replaces, and "state" says how far the change got.
const QString kWork = QStringLiteral(".groupRestore");
const QString kNew = kWork + QStringLiteral("/new");
const QString kOld = kWork + QStringLiteral("/old");
const QString kState = kWork + QStringLiteral("/state");
const QString kStaged = QStringLiteral("staged");
const QString kSwapping = QStringLiteral("swapping");

// Backups and deletions are staged beside the groups under hidden names the list never shows.
const QString kBackupPrefix = QStringLiteral(".backup-");
const QString kReplacedPrefix = QStringLiteral(".replaced-");
const QString kDeletingPrefix = QStringLiteral(".deleting-");

const QString kFactoryPackage = QStringLiteral("20clearsh.tar.gz");
const QString kJournalSuffix = QStringLiteral("-journal");

// What a group holds: the parameter database and the template folders of every camera and
// detection.
bool isGroupItem(const QString &name)
{
    return name == ParameterManager::parameterFile() || DataFolders::isTemplateFolder(name);
}

// The camera-detection folders in use; a backup copies them and a restore replaces them.
QStringList foldersInUse()
{
    QStringList folders;
    for (int camera = 0; camera < cameraCount; ++camera) {
        for (int detection = 0; detection < detectionCount; ++detection)
            folders.append(DataFolders::templateFolder(camera, detection));
    }
    return folders;
}

// Done when the name may be used as a group folder.
GroupResult checkName(const QString &name)
{
    if (name.isEmpty())
        return GroupResult::EmptyName;
    return ParameterGroups::isValidName(name) ? GroupResult::Done : GroupResult::InvalidName;
}

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

QString inFolder(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

} // namespace

ParameterGroups::ParameterGroups(QObject *parent)
    : ParameterGroups(ParameterFiles::standard(), parent)
{ }

ParameterGroups::ParameterGroups(ParameterFiles &files, QObject *parent)
    : QObject(parent), m_files(files)
{ }

QStringList ParameterGroups::groupNames()
{
    QDir().mkpath(DataFolders::groupRoot());
    return QDir(DataFolders::groupRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

bool ParameterGroups::isValidName(const QString &name)
{
    static const QRegularExpression refused(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f\\x7f]"));
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !refused.match(name).hasMatch()
            && name.trimmed() == name && name.toUtf8().size() <= 200;
}

GroupResult ParameterGroups::backupParameterGroup(const QString &name, bool overwrite)
{
    if (const GroupResult refused = checkName(name); refused != GroupResult::Done)
        return refused;
    if (name == DataFolders::defaultGroup())
        return GroupResult::Protected;
    const bool replacing = groupNames().contains(name);
    if (replacing && !overwrite)
        return GroupResult::NameExists;

    ParameterManager &manager = ParameterManager::instance();
    manager.closeParameterDatabase();
    QString error;
    if (!Database::quickCheck(ParameterManager::parameterFile(), &error)) {
        qWarning("Backup of group %s refused, the parameter database failed its check: %s",
                 qUtf8Printable(name), qUtf8Printable(error));
        return GroupResult::DatabaseError;
    }

    const QString target = DataFolders::groupFolder(name);
    const QString staging = DataFolders::groupFolder(kBackupPrefix + name);
    const QString replaced = DataFolders::groupFolder(kReplacedPrefix + name);
    m_files.removeTree(staging);
    bool copied = m_files.makeFolder(staging);
    for (const QString &folder : foldersInUse()) {
        if (copied && exists(folder))
            copied = m_files.copyTree(folder, inFolder(staging, folder));
    }
    copied = copied
            && m_files.copyFile(ParameterManager::parameterFile(),
                                inFolder(staging, ParameterManager::parameterFile()));
    if (!copied) {
        m_files.removeTree(staging);
        return GroupResult::CopyFailed;
    }
    // From here a power cut leaves either the old group (".replaced-" is renamed back at the
    // next start) or the new one.
    if (replacing && !m_files.rename(target, replaced)) {
        m_files.removeTree(staging);
        return GroupResult::CopyFailed;
    }
    if (!m_files.rename(staging, target)) {
        if (replacing)
            m_files.rename(replaced, target);
        m_files.removeTree(staging);
        return GroupResult::CopyFailed;
    }
    m_files.removeTree(replaced);

    manager.live().parameterGroup = static_cast<int>(groupNames().indexOf(name));
    m_files.writeFile(ParameterManager::groupNumberFile(),
                      QByteArray::number(manager.live().parameterGroup));
    qInfo("Parameter group %s backed up", qUtf8Printable(name));
    return GroupResult::Done;
}

GroupResult ParameterGroups::restoreParameterGroup(const QString &name, int position)
{
    if (const GroupResult refused = checkName(name); refused != GroupResult::Done)
        return refused;
    return restore(name, position);
}

GroupResult ParameterGroups::switchParameterGroup(int number)
{
    qInfo("change paramgroup");
    if (number == ParameterManager::instance().live().parameterGroup) {
        qInfo("paramgroup index is same, index is %d", number);
        return GroupResult::SameGroup;
    }
    const QStringList names = groupNames();
    if (number < 0 || number >= names.size()) {
        qInfo("paramgroup index %d is not in the list of %d groups", number,
              static_cast<int>(names.size()));
        return GroupResult::NoSuchGroup;
    }
    qInfo("paramgroup change to %s, index is %d", qUtf8Printable(names.at(number)), number);
    return restore(names.at(number), number);
}

QString ParameterGroups::switchTarget(int number)
{
    if (number == ParameterManager::instance().live().parameterGroup)
        return QString();
    return groupNames().value(number);
}

GroupResult ParameterGroups::restore(const QString &name, int position)
{
    const QString group = DataFolders::groupFolder(name);
    if (!QFileInfo(group).isDir())
        return GroupResult::NoSuchGroup;

    ParameterManager &manager = ParameterManager::instance();
    manager.closeParameterDatabase();
    // An earlier restore that could not be finished goes first; staging would wipe its state.
    if (exists(kWork) && !finishRestore())
        return GroupResult::Interrupted;
    const QString groupDatabase = inFolder(group, ParameterManager::parameterFile());
    QString error;
    if (exists(groupDatabase) && !Database::quickCheck(groupDatabase, &error)) {
        qWarning("Group %s not restored, its parameter database failed its check: %s",
                 qUtf8Printable(name), qUtf8Printable(error));
        return GroupResult::DatabaseError;
    }

    QStringList replaced;
    if (!stageRestore(group, &replaced)) {
        m_files.removeTree(kWork);
        return GroupResult::CopyFailed;
    }
    for (const QString &folder : foldersInUse()) {
        if (!replaced.contains(folder))
            replaced.append(folder);
    }
    const QJsonObject state {
            {QStringLiteral("group"), name},
            {QStringLiteral("position"), position},
            {QStringLiteral("phase"), kStaged},
            {QStringLiteral("replace"), QJsonArray::fromStringList(replaced)},
    };
    if (!m_files.writeFile(kState, QJsonDocument(state).toJson())) {
        m_files.removeTree(kWork);
        return GroupResult::CopyFailed;
    }
    // Committed: from here on the change is carried through, at the latest by the next start.
    if (!finishRestore()) {
        qCritical("Restore of parameter group %s stopped part-way; the next start finishes it",
                  qUtf8Printable(name));
        return GroupResult::Interrupted;
    }

    manager.live().parameterGroup = position;
    qInfo("Parameter group %s restored as number %d", qUtf8Printable(name), position);
    emit sigRestored(name);
    if (m_pauseBeforeRestart)
        pauseBeforeRestart();
    SystemCommands::instance().restart();
    return GroupResult::Done;
}

bool ParameterGroups::stageRestore(const QString &group, QStringList *staged)
{
    if (!m_files.removeTree(kWork) || !m_files.makeFolder(kNew))
        return false;
    // Only what belongs to a group travels: never "SN.db" or the factory package of "default".
    const QStringList entries =
            QDir(group).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (!isGroupItem(entry))
            continue;
        const QString from = inFolder(group, entry);
        const bool copied = QFileInfo(from).isDir() ? m_files.copyTree(from, inFolder(kNew, entry))
                                                    : m_files.copyFile(from, inFolder(kNew, entry));
        if (!copied)
            return false;
        staged->append(entry);
    }
    return true;
}

bool ParameterGroups::finishRestore()
{
    const auto text = AtomicFile::read(kState);
    if (!text) {
        // Stopped before the change was committed: the working set was never touched.
        return m_files.removeTree(kWork);
    }
    QJsonObject state = QJsonDocument::fromJson(*text).object();
    QStringList items;
    for (const QJsonValue &item : state.value(QStringLiteral("replace")).toArray()) {
        if (isGroupItem(item.toString()))
            items.append(item.toString());
    }
    const QString phase = state.value(QStringLiteral("phase")).toString();
    if (phase != kStaged && phase != kSwapping) {
        qCritical("Unknown restore state %s left in %s", qUtf8Printable(phase),
                  qUtf8Printable(kWork));
        return false;
    }

    if (phase == kStaged) {
        // Move the replaced items out of the way; one already moved is simply absent. A
        // database's journal goes with it, so that it can never be applied to the new file.
        if (!m_files.makeFolder(kOld))
            return false;
        for (const QString &item : items) {
            QStringList paths {item};
            if (item == ParameterManager::parameterFile())
                paths.append(item + kJournalSuffix);
            for (const QString &path : paths) {
                if (exists(path) && !m_files.rename(path, inFolder(kOld, path)))
                    return false;
            }
        }
        state.insert(QStringLiteral("phase"), kSwapping);
        if (!m_files.writeFile(kState, QJsonDocument(state).toJson()))
            return false;
    }

    for (const QString &item : items) {
        const QString staged = inFolder(kNew, item);
        if (!exists(staged))
            continue;
        // The last good copy belongs to the set being replaced: restored after damage, it would
        // bring the old mould's settings back.
        if (item == ParameterManager::parameterFile()
            && (!m_files.removeTree(item + kJournalSuffix)
                || !m_files.removeTree(ParameterManager::goodCopyFile())))
            return false;
        if (exists(item) && !m_files.removeTree(item))
            return false;
        if (!m_files.rename(staged, item))
            return false;
    }
    const int position = state.value(QStringLiteral("position")).toInt(-1);
    if (position >= 0
        && !m_files.writeFile(ParameterManager::groupNumberFile(), QByteArray::number(position)))
        return false;
    // Without its state file the work folder is mere leftovers, whatever else remains in it.
    return m_files.removeTree(kState) && m_files.removeTree(kWork);
}

GroupResult ParameterGroups::deleteParameterGroup(const QString &name)
{
    if (const GroupResult refused = checkName(name); refused != GroupResult::Done)
        return refused;
    if (name == DataFolders::defaultGroup())
        return GroupResult::Protected;
    if (!groupNames().contains(name))
        return GroupResult::NoSuchGroup;
    // Renamed away first, so that a power cut never leaves a half-deleted group in the list.
    const QString trash = DataFolders::groupFolder(kDeletingPrefix + name);
    m_files.removeTree(trash);
    if (!m_files.rename(DataFolders::groupFolder(name), trash))
        return GroupResult::CopyFailed;
    m_files.removeTree(trash);
    qInfo("Parameter group %s deleted", qUtf8Printable(name));
    return GroupResult::Done;
}

GroupResult ParameterGroups::restoreFactorySet()
{
    const QString package = inFolder(DataFolders::defaultGroupFolder(), kFactoryPackage);
    if (!exists(package))
        return GroupResult::NoSuchGroup;
    const QString target = PanelSettings::value(QStringLiteral("updatePackage"),
                                                QStringLiteral("/root/bin-AOI/newupdate.tar.gz"))
                                   .toString();
    return m_files.copyFile(package, target) ? GroupResult::Done : GroupResult::CopyFailed;
}

bool ParameterGroups::recoverInterruptedOperations()
{
    bool recovered = true;
    if (exists(kWork)) {
        qWarning("Finishing an interrupted parameter group restore");
        recovered = finishRestore();
    }
    return recoverBackups() && recovered;
}

bool ParameterGroups::recoverBackups()
{
    const QDir root(DataFolders::groupRoot());
    bool recovered = true;
    for (const QString &entry : root.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString path = root.filePath(entry);
        if (entry.startsWith(kReplacedPrefix)) {
            // The old group stays unless the new one made it into place.
            const QString group = root.filePath(entry.mid(kReplacedPrefix.size()));
            recovered = (exists(group) ? m_files.removeTree(path) : m_files.rename(path, group))
                    && recovered;
        } else if (entry.startsWith(kBackupPrefix) || entry.startsWith(kDeletingPrefix)) {
            recovered = m_files.removeTree(path) && recovered;
        }
    }
    return recovered;
}
