/*
 * Runs a child program over and over, kills it at a random moment each time, and checks the data
 * folder as the next start would find it. savingParameters requires the databases and the last
 * good copy to pass integrity checks and to hold one whole set, tagged 1 or 2. restoringGroups
 * first builds groups G1 and G2 tagged 1 and 2, then runs recovery after each kill and checks the
 * live set and its group. Both tests share one random generator, seeded once, and each requires
 * both tags to have appeared.
 */
#include "base/atomicfile.h"
#include "base/globals.h"
#include "datafolder.h"
#include "params/parametergroups.h"
#include "params/parametermanager.h"
#include "powercut.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// The four folder names are passed to both writeTaggedSet and tagOf, so the tag check spans every
// one of them.
const QStringList kCameraFolders = {"cammer11", "cammer12", "cammer21", "cammer22"};
// Each test needs both tags within these rounds, so fewer kills make a run more likely to fail by
// chance.
constexpr int kKills = 30;

} // namespace

class TestPowerCut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void savingParameters();
    void restoringGroups();

private:
    QRandomGenerator m_random;
};

void TestPowerCut::initTestCase()
{
    // The seed is logged so the kill moments of a failing run can be traced back to it.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("Kill moments from seed %u", seed);
    m_random.seed(seed);
}

void TestPowerCut::savingParameters()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    ParameterManager &manager = ParameterManager::instance();
    int midSave = 0;
    QSet<int> seen;

    for (int kill = 0; kill < kKills; ++kill) {
        QVERIFY(PowerCut::killAtRandomMoment(QStringLiteral(POWERCUT_CHILD),
                                             {QStringLiteral("save"), folder.path()}, m_random));
        // The journal count only feeds the log line and never fails the test.
        if (QFile::exists("PARAM.db-journal"))
            ++midSave; // a hot journal: the kill landed inside the transaction

        QVERIFY(integrityOk("PARAM.db"));
        QVERIFY(integrityOk("SN.db"));
        // The last good copy is always one whole set too, whatever step of its refresh the
        // power cut met.
        const QString goodFile = ParameterManager::goodCopyFile();
        QVERIFY(integrityOk(goodFile));
        const QStringList good = rowValue(QStringLiteral("exposeTime"), goodFile).split(' ');
        // Every space-separated exposeTime value must equal the first one, which must be 1 or 2:
        // "1 1 1" passes, while "1 2 1" fails and prints the values.
        QVERIFY2((good.first() == "1" || good.first() == "2")
                         && good.count(good.first()) == good.size(),
                 qPrintable(good.join(' ')));
        SystemParameters record;
        manager.loadSystemParameters(record);
        manager.closeParameterDatabase();
        const int tag = recordTag(record);
        QVERIFY2(tag == 1 || tag == 2,
                 qPrintable(QStringLiteral("kill %1: mixed values").arg(kill)));
        seen.insert(tag);
    }
    qInfo("%d kills while saving, %d of them inside the transaction", kKills, midSave);
    QCOMPARE(seen.size(), 2);
}

void TestPowerCut::restoringGroups()
{
    DataFolder folder;
    QVERIFY(folder.isValid());
    // Each group gets a copy of PARAM.db and a tagged set whose tag matches its name.
    for (int tag : {1, 2}) {
        const QString group = QStringLiteral("paraGroup/G%1").arg(tag);
        QVERIFY(QDir().mkpath(group));
        QVERIFY(QFile::copy("PARAM.db", group + "/PARAM.db"));
        QVERIFY(writeTaggedSet(group, tag, kCameraFolders, 64 * 1024));
    }
    int midRestore = 0;
    QSet<int> seen;

    for (int kill = 0; kill < kKills; ++kill) {
        QVERIFY(PowerCut::killAtRandomMoment(QStringLiteral(POWERCUT_CHILD),
                                             {QStringLiteral("restore"), folder.path()}, m_random));
        // A leftover .groupRestore marker means the kill came part-way through a restore. It is
        // counted for the log only.
        if (QFile::exists(".groupRestore"))
            ++midRestore;

        // The next start.
        QVERIFY(ParameterGroups().recoverInterruptedOperations());
        for (const char *database : {"PARAM.db", "SN.db", "paraGroup/G1/PARAM.db",
                                     "paraGroup/G2/PARAM.db", "paraGroup/default/PARAM.db"})
            QVERIFY2(integrityOk(QString::fromLatin1(database)), database);
        const int tag = tagOf(".", kCameraFolders);
        QVERIFY2(tag == 1 || tag == 2, qPrintable(QStringLiteral("kill %1: mixed set").arg(kill)));
        // sysadd.txt must hold the tag minus one, so tag 2 gives "1". A missing file reads as
        // "missing", which never matches a number.
        QCOMPARE(AtomicFile::read("sysadd.txt").value_or("missing"), QByteArray::number(tag - 1));
        QCOMPARE(tagOf(QStringLiteral("paraGroup/G%1").arg(tag), kCameraFolders), tag);
        // Recovery must clear the marker, or the next start would treat the restore as still
        // interrupted.
        QVERIFY(!QFile::exists(".groupRestore"));
        seen.insert(tag);
    }
    qInfo("%d kills while restoring, %d of them part-way through a restore", kKills, midRestore);
    QCOMPARE(seen.size(), 2);
}

QTEST_GUILESS_MAIN(TestPowerCut)
#include "tst_powercut.moc"
