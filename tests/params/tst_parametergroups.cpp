/*
 * Drives ParameterGroups against a fresh DataFolder: named groups live under paraGroup, each
 * holding a PARAM.db and camera folders, beside the working set at the top of the folder. Backup
 * copies the working set into a group, restore and switch copy a group back and ask for a restart
 * through the recorded commands, and delete removes a group. writeTaggedSet stamps a number into a
 * set and tagOf reads it back, so a test can tell which set ended up where, while sysadd.txt and
 * the live parameterGroup hold the current group number. FailingFiles stops an operation at each
 * file change in turn, and recoverInterruptedOperations must then leave a consistent folder with
 * no hidden staging entries.
 */
#include "base/atomicfile.h"
#include "base/globals.h"
#include "datafolder.h"
#include "params/parameterfiles.h"
#include "params/parametergroups.h"
#include "params/parametermanager.h"
#include "recordingcommands.h"

#include <QtTest>

namespace {

// The camera folders the working set and every test group carry unless a test leaves one out.
const QStringList kCameraFolders = {"cammer11", "cammer12", "cammer21", "cammer22"};

// Fails every change from the given one on, as a disk that stops taking writes or a power cut
// would: the operation stops part-way and the next start has to put things right.
class FailingFiles : public ParameterFiles
{
public:
    // failFrom counts changes from 1: the failFrom-th change and every later one fail, so 1 fails
    // the very first.
    explicit FailingFiles(int failFrom) : m_failFrom(failFrom) { }

    bool copyFile(const QString &from, const QString &to) override
    {
        return step() && ParameterFiles::copyFile(from, to);
    }
    bool rename(const QString &from, const QString &to) override
    {
        return step() && ParameterFiles::rename(from, to);
    }
    bool removeTree(const QString &path) override
    {
        return step() && ParameterFiles::removeTree(path);
    }
    bool makeFolder(const QString &path) override
    {
        return step() && ParameterFiles::makeFolder(path);
    }
    bool writeFile(const QString &path, const QByteArray &data) override
    {
        return step() && ParameterFiles::writeFile(path, data);
    }

    // True once the operation reached the failing change; with failFrom 3, changes 1 and 2 go
    // through, the third is refused and m_steps becomes 3.
    bool failed() const { return m_steps >= m_failFrom; }

private:
    // Counts the change before deciding, and a refused change never reaches the base class, so
    // nothing is touched on disk.
    bool step() { return ++m_steps < m_failFrom; }

    int m_failFrom;
    int m_steps = 0;
};

QByteArray groupNumberFile()
{
    // "missing" cannot equal any group number, so a lost file fails the comparisons.
    return AtomicFile::read(QStringLiteral("sysadd.txt")).value_or("missing");
}

// A group starts as a copy of the default database and is then stamped with the tag across its
// database and the given camera folders.
bool makeGroup(const QString &name, int tag, const QStringList &cameraFolders = kCameraFolders)
{
    const QString folder = QStringLiteral("paraGroup/") + name;
    return QDir().mkpath(folder)
            && QFile::copy(QStringLiteral("paraGroup/default/PARAM.db"),
                           folder + QStringLiteral("/PARAM.db"))
            && writeTaggedSet(folder, tag, cameraFolders);
}

// A data folder whose working set carries tag 0, with the given groups tagged 1, 2, ...
bool prepare(const QStringList &groups = {})
{
    cameraCount = 2;
    detectionCount = 2;
    // Current group 5 matches no test group's index, so any number written later can be told apart
    // from the starting one.
    ParameterManager::instance().live().parameterGroup = 5;
    if (!AtomicFile::write(QStringLiteral("sysadd.txt"), "5")
        || !writeTaggedSet(".", 0, kCameraFolders))
        return false;
    for (int i = 0; i < groups.size(); ++i) {
        if (!makeGroup(groups.at(i), i + 1))
            return false;
    }
    // A bound serial in SN.db lets restore tests check that camera bindings survive.
    return setRow(QStringLiteral("serialNB0"), QStringLiteral("BOUND-SERIAL-1"),
                  QStringLiteral("SN.db"));
}

// Dot-named entries in the data folder or in paraGroup are staging left behind by an unfinished
// operation; every finished or recovered operation must leave none.
QStringList hiddenLeftovers()
{
    return QDir(".")
                   .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)
                   .filter(QRegularExpression("^\\."))
            + QDir("paraGroup")
                      .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)
                      .filter(QRegularExpression("^\\."));
}

} // namespace

Q_DECLARE_METATYPE(GroupResult)

class TestParameterGroups : public QObject
{
    Q_OBJECT

private slots:
    void listsGroupsSortedWithoutStagingFolders();
    void checksGroupNames_data();
    void checksGroupNames();
    void backupCopiesTheWorkingSetAndSelectsIt();
    void backupUnderAnExistingNameReplacesTheWholeGroup();
    void restoreMakesTheGroupTheWorkingSetAndRestarts();
    void restoringDefaultKeepsTheCameraBindings();
    void restoreRefusesADamagedGroupDatabase();
    void restoreInterruptedAtEachStep();
    void backupInterruptedAtEachStep();
    void switchesByIndex_data();
    void switchesByIndex();
    void deleteLeavesTheGroupNumberAlone();
    void factoryResetHandsThePackageToTheUpdate();
};

void TestParameterGroups::listsGroupsSortedWithoutStagingFolders()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    // Dot-named staging folders and a plain file must not be listed as groups, while the default
    // group always is.
    for (const char *name : {"b", "A", "c", ".backup-x", ".replaced-y"})
        QVERIFY(QDir().mkpath(QStringLiteral("paraGroup/") + QLatin1String(name)));
    QVERIFY(AtomicFile::write("paraGroup/a-file", "not a group"));
    QCOMPARE(ParameterGroups::groupNames(), QStringList({"A", "b", "c", "default"}));
}

void TestParameterGroups::checksGroupNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<GroupResult>("backup");

    QTest::newRow("empty") << "" << GroupResult::EmptyName;
    QTest::newRow("path") << "a/b" << GroupResult::InvalidName;
    QTest::newRow("backslash") << "a\\b" << GroupResult::InvalidName;
    QTest::newRow("dot") << "." << GroupResult::InvalidName;
    QTest::newRow("dot dot") << ".." << GroupResult::InvalidName;
    QTest::newRow("hidden") << ".x" << GroupResult::InvalidName;
    QTest::newRow("reserved character") << "a:b" << GroupResult::InvalidName;
    QTest::newRow("control character") << "a\tb" << GroupResult::InvalidName;
    QTest::newRow("leading space") << " a" << GroupResult::InvalidName;
    // A valid name that is protected gets its own result, distinct from an invalid one.
    QTest::newRow("default") << "default" << GroupResult::Protected;
    QTest::newRow("spaces and CJK") << QStringLiteral("Mould 7 模具") << GroupResult::Done;
}

void TestParameterGroups::checksGroupNames()
{
    QFETCH(QString, name);
    QFETCH(GroupResult, backup);

    DataFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(prepare());
    ParameterGroups groups;
    // Overwriting is allowed, so only the name decides the result.
    QCOMPARE(groups.backupParameterGroup(name, true), backup);
    const QStringList expected =
            backup == GroupResult::Done ? QStringList {name, "default"} : QStringList {"default"};
    QCOMPARE(ParameterGroups::groupNames(), expected);
    // A refused name is refused by delete with the same result, and the default group survives
    // either way.
    if (backup != GroupResult::Done)
        QCOMPARE(groups.deleteParameterGroup(name), backup);
    QVERIFY(QFile::exists("paraGroup/default/PARAM.db"));
}

void TestParameterGroups::backupCopiesTheWorkingSetAndSelectsIt()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(prepare({"A", "C"}));
    ParameterGroups groups;

    // B is new, so no overwrite is needed; it receives the working set's tag 0 and, sitting at
    // index 1 of A, B, C and default, becomes current group 1 both in the live record and in
    // sysadd.txt.
    QCOMPARE(groups.backupParameterGroup("B", false), GroupResult::Done);
    QCOMPARE(tagOf("paraGroup/B", kCameraFolders), 0);
    QCOMPARE(QDir("paraGroup/B")
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             QStringList({"PARAM.db", "cammer11", "cammer12", "cammer21", "cammer22"}));
    QCOMPARE(ParameterManager::instance().live().parameterGroup, 1);
    QCOMPARE(groupNumberFile(), QByteArray("1"));
    QVERIFY(hiddenLeftovers().isEmpty());
}

void TestParameterGroups::backupUnderAnExistingNameReplacesTheWholeGroup()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(prepare({"A"}));
    QVERIFY(AtomicFile::write("paraGroup/A/cammer11/template9.bmp", "old"));
    ParameterGroups groups;

    // Without overwrite an existing name is refused and the group keeps its tag 1; with overwrite
    // the whole folder is replaced, so the extra template file disappears too.
    QCOMPARE(groups.backupParameterGroup("A", false), GroupResult::NameExists);
    QCOMPARE(tagOf("paraGroup/A", kCameraFolders), 1);

    QCOMPARE(groups.backupParameterGroup("A", true), GroupResult::Done);
    QCOMPARE(tagOf("paraGroup/A", kCameraFolders), 0);
    QVERIFY(!QFile::exists("paraGroup/A/cammer11/template9.bmp"));
    QVERIFY(hiddenLeftovers().isEmpty());
}

void TestParameterGroups::restoreMakesTheGroupTheWorkingSetAndRestarts()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    // Group B lacks camera 2's mould folder: the working one goes, leaving the placeholder.
    QVERIFY(prepare({"A"}));
    QVERIFY(makeGroup("B", 2, kCameraFolders.mid(0, 3)));
    RecordingCommands commands;
    ParameterGroups groups;
    groups.setPauseBeforeRestart(false);
    QSignalSpy restored(&groups, &ParameterGroups::sigRestored);
    // A good copy made now belongs to the set about to be replaced.
    QVERIFY(ParameterManager::instance().keepGoodCopy());

    QCOMPARE(groups.restoreParameterGroup("B", 1), GroupResult::Done);
    // The last good copy was the replaced set's; it must not bring that mould back.
    QVERIFY(!QFile::exists(ParameterManager::goodCopyFile()));
    QCOMPARE(tagOf(".", kCameraFolders.mid(0, 3)), 2);
    QVERIFY(!QFile::exists("cammer22"));
    // Group number 1 ends up both in sysadd.txt and in the live record.
    QCOMPARE(groupNumberFile(), QByteArray("1"));
    QCOMPARE(ParameterManager::instance().live().parameterGroup, 1);
    QCOMPARE(restored.count(), 1);
    QCOMPARE(restored.at(0).at(0).toString(), QStringLiteral("B"));
    QCOMPARE(commands.calls, QStringList {"restart"});
    QCOMPARE(tagOf("paraGroup/B", kCameraFolders.mid(0, 3)), 2); // the group itself is untouched
    QVERIFY(hiddenLeftovers().isEmpty());

    // An unknown group is refused without a second restart.
    QCOMPARE(groups.restoreParameterGroup("missing", 3), GroupResult::NoSuchGroup);
    QCOMPARE(commands.calls.size(), 1);
}

void TestParameterGroups::restoringDefaultKeepsTheCameraBindings()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(prepare());
    // The factory package kept in the default group must not be copied into the working set.
    QVERIFY(AtomicFile::write("paraGroup/default/20clearsh.tar.gz", "package"));
    RecordingCommands commands;
    ParameterGroups groups;
    groups.setPauseBeforeRestart(false);

    QCOMPARE(groups.restoreParameterGroup("default", 0), GroupResult::Done);
    // The working set now carries the default database's exposure values, while the serial binding
    // in SN.db is untouched.
    QCOMPARE(rowValue("exposeTime"), QStringLiteral("30 30 30 30"));
    QCOMPARE(rowValue("serialNB0", "SN.db"), QStringLiteral("BOUND-SERIAL-1"));
    QVERIFY(!QFile::exists("20clearsh.tar.gz"));
    for (const QString &camera : kCameraFolders)
        QVERIFY(!QFile::exists(camera));
    QCOMPARE(commands.calls, QStringList {"restart"});
}

void TestParameterGroups::restoreRefusesADamagedGroupDatabase()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(prepare({"A"}));
    QFile damaged("paraGroup/A/PARAM.db");
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 8192 bytes of 'Z' leave no readable database; the restore is refused before anything
    // changes: tag, group number and commands stay as they were.
    damaged.write(QByteArray(8192, 'Z'));
    damaged.close();
    RecordingCommands commands;
    ParameterGroups groups;

    QCOMPARE(groups.restoreParameterGroup("A", 0), GroupResult::DatabaseError);
    QCOMPARE(tagOf(".", kCameraFolders), 0);
    QCOMPARE(groupNumberFile(), QByteArray("5"));
    QVERIFY(commands.calls.isEmpty());
}

void TestParameterGroups::restoreInterruptedAtEachStep()
{
    int interruptions = 0;
    // Each pass starts from a fresh folder and fails one change later than the one before, until
    // the restore finishes without reaching its failing change.
    for (int failFrom = 1;; ++failFrom) {
        DataFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(prepare({"B"}));
        RecordingCommands commands;
        FailingFiles files(failFrom);
        ParameterGroups groups(files);
        groups.setPauseBeforeRestart(false);

        const GroupResult result = groups.restoreParameterGroup("B", 0);
        if (!files.failed()) {
            QCOMPARE(result, GroupResult::Done);
            break;
        }
        ++interruptions;
        const QByteArray step = QByteArray::number(failFrom);
        // CopyFailed means it stopped before its commit and Interrupted means after it; neither
        // may issue the restart.
        QVERIFY2(result == GroupResult::CopyFailed || result == GroupResult::Interrupted,
                 step.constData());
        QVERIFY2(commands.calls.isEmpty(), step.constData());

        // The next start: a restore that reached its commit is finished, any other dropped.
        QVERIFY2(ParameterGroups().recoverInterruptedOperations(), step.constData());
        // Recovery completes a committed restore, giving group B's tag 1 and number 0, and
        // otherwise keeps the old set with tag 0 and number 5.
        const bool finished = result == GroupResult::Interrupted;
        QCOMPARE(tagOf(".", kCameraFolders), finished ? 1 : 0);
        QCOMPARE(groupNumberFile(), finished ? QByteArray("0") : QByteArray("5"));
        QVERIFY2(integrityOk("PARAM.db"), step.constData());
        QCOMPARE(rowValue("serialNB0", "SN.db"), QStringLiteral("BOUND-SERIAL-1"));
        QVERIFY2(hiddenLeftovers().isEmpty(), qPrintable(hiddenLeftovers().join(' ')));
    }
    qInfo("Restore stopped at each of its %d changes", interruptions);
    // The lower bound makes sure the injected failures really covered many separate changes.
    QVERIFY2(interruptions > 10, qPrintable(QString::number(interruptions)));
}

void TestParameterGroups::backupInterruptedAtEachStep()
{
    int interruptions = 0;
    for (int failFrom = 1;; ++failFrom) {
        DataFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(prepare({"A"}));
        FailingFiles files(failFrom);
        ParameterGroups groups(files);

        const GroupResult result = groups.backupParameterGroup("A", true);
        if (!files.failed())
            break;
        ++interruptions;
        const QByteArray step = QByteArray::number(failFrom);
        // Done despite a failure means the commit went through and only later cleanup failed,
        // which recovery then finishes.
        QVERIFY2(result == GroupResult::CopyFailed || result == GroupResult::Done,
                 step.constData());
        QVERIFY2(ParameterGroups().recoverInterruptedOperations(), step.constData());
        // The group holds either the old tag 1 or the new tag 0, never something in between, and
        // no second group appears.
        QCOMPARE(tagOf("paraGroup/A", kCameraFolders), result == GroupResult::Done ? 0 : 1);
        QCOMPARE(ParameterGroups::groupNames(), QStringList({"A", "default"}));
        QVERIFY2(hiddenLeftovers().isEmpty(), qPrintable(hiddenLeftovers().join(' ')));
    }
    qInfo("Backup stopped at each of its %d changes", interruptions);
    QVERIFY2(interruptions > 5, qPrintable(QString::number(interruptions)));
}

void TestParameterGroups::switchesByIndex_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<GroupResult>("result");
    QTest::addColumn<int>("tag");

    // Groups A, B and "default" at 0, 1, 2; the current group is 5.
    QTest::newRow("to B") << 1 << GroupResult::Done << 2;
    // Group default at index 2 has no tag, which tagOf reports as -1.
    QTest::newRow("to default") << 2 << GroupResult::Done << -1;
    // 5 matches the current number and gives SameGroup even though no group has that index.
    QTest::newRow("same number") << 5 << GroupResult::SameGroup << 0;
    // Only 0 to 2 exist, so 3 is refused without touching anything.
    QTest::newRow("past the list") << 3 << GroupResult::NoSuchGroup << 0;
    QTest::newRow("negative") << -1 << GroupResult::NoSuchGroup << 0;
}

void TestParameterGroups::switchesByIndex()
{
    QFETCH(int, number);
    QFETCH(GroupResult, result);
    QFETCH(int, tag);

    DataFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(prepare({"A", "B"}));
    RecordingCommands commands;
    ParameterGroups groups;
    groups.setPauseBeforeRestart(false);

    QCOMPARE(groups.switchParameterGroup(number), result);
    QCOMPARE(tagOf(".", kCameraFolders), tag);
    const bool switched = result == GroupResult::Done;
    QCOMPARE(groupNumberFile(), switched ? QByteArray::number(number) : QByteArray("5"));
    QCOMPARE(commands.calls, switched ? QStringList {"restart"} : QStringList());
}

void TestParameterGroups::deleteLeavesTheGroupNumberAlone()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(prepare({"A", "B", "C"}));
    // Current group 2 is C before the delete.
    ParameterManager::instance().live().parameterGroup = 2;
    RecordingCommands commands;
    ParameterGroups groups;
    groups.setPauseBeforeRestart(false);

    // Deleting A shifts C to index 1, yet the stored group number stays 2.
    QCOMPARE(groups.deleteParameterGroup("A"), GroupResult::Done);
    QCOMPARE(ParameterGroups::groupNames(), QStringList({"B", "C", "default"}));
    QCOMPARE(ParameterManager::instance().live().parameterGroup, 2);
    QCOMPARE(groups.deleteParameterGroup("A"), GroupResult::NoSuchGroup);
    QCOMPARE(groups.deleteParameterGroup("default"), GroupResult::Protected);

    // The host writing 1 now gets C.
    QCOMPARE(groups.switchParameterGroup(1), GroupResult::Done);
    // Tag 3 is C's.
    QCOMPARE(tagOf(".", kCameraFolders), 3);
    QVERIFY(hiddenLeftovers().isEmpty());
}

void TestParameterGroups::factoryResetHandsThePackageToTheUpdate()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    // panel.ini names where the update expects its package.
    QVERIFY(AtomicFile::write("panel.ini", "[General]\nupdatePackage=update/newupdate.tar.gz\n"));
    QVERIFY(QDir().mkpath("update"));
    ParameterGroups groups;

    // With no package in the default group there is nothing to hand over.
    QCOMPARE(groups.restoreFactorySet(), GroupResult::NoSuchGroup);
    QVERIFY(AtomicFile::write("paraGroup/default/20clearsh.tar.gz", "factory package"));
    QCOMPARE(groups.restoreFactorySet(), GroupResult::Done);
    // The package is copied to the configured update path byte for byte.
    QCOMPARE(AtomicFile::read("update/newupdate.tar.gz").value_or("missing"),
             QByteArray("factory package"));
}

QTEST_GUILESS_MAIN(TestParameterGroups)
#include "tst_parametergroups.moc"
