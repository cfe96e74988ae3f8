// Stored rows that are not whole numbers: the monitor says so at start, a notice per damaged
// system row and per camera detection, and withdraws each once a save has written it again.

#include "base/database.h"
#include "cycle/cameracore.h"
#include "cycle/controlport.h"
#include "monitor/mouldmonitor.h"
#include "params/parametermanager.h"
#include "scriptedquestions.h"
#include "tests/params/datafolder.h"
#include "tests/support/demoscene.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

bool setRegionRow(const QString &key, const QString &value)
{
    bool stored = false;
    {
        QSqlQuery query(Database::open(QStringLiteral("PARAM.db"), nullptr, true));
        stored = Database::exec(query, QStringLiteral("update cammer0 set value=? where name=?"),
                                {value, key})
                && query.numRowsAffected() == 1;
    }
    Database::close(QStringLiteral("PARAM.db"));
    return stored;
}

QString regionRow(const QString &key)
{
    QString value;
    {
        QSqlQuery query(Database::open(QStringLiteral("PARAM.db"), nullptr, true));
        if (Database::exec(query, QStringLiteral("select value from cammer0 where name=?"), {key})
            && query.next())
            value = query.value(0).toString();
    }
    Database::close(QStringLiteral("PARAM.db"));
    return value;
}

} // namespace

class TestDamagedRows : public QObject
{
    Q_OBJECT

private slots:
    void noticesLastUntilTheRowsAreSaved();
};

void TestDamagedRows::noticesLastUntilTheRowsAreSaved()
{
    QTemporaryDir folder;
    QVERIFY(QDir::setCurrent(folder.path()));
    QString error;
    QVERIFY2(DemoScene::write(folder.path(), {}, &error), qPrintable(error));
    {
        // No board and no port beyond loopback.
        QSettings panel(QStringLiteral("panel.ini"), QSettings::IniFormat);
        panel.setValue(QStringLiteral("ioDevice"), folder.filePath(QStringLiteral("no-board")));
        panel.setValue(QStringLiteral("modbusAddress"), QStringLiteral("127.0.0.1"));
        panel.setValue(QStringLiteral("modbusPort"), 0);
    }
    QVERIFY(setRow(QStringLiteral("enable"), QStringLiteral("1 yes 1 1 1 1 1 1")));
    QVERIFY(setRegionRow(QStringLiteral("detect1"), QStringLiteral("four 0 0 0 0 0 0 0 0")));

    ParameterManager &manager = ParameterManager::instance();
    QCOMPARE(manager.initialize(), ParameterStatus::Ready);
    ScriptedQuestions questions;
    MouldMonitor monitor(manager, questions);
    QStringList notices;
    connect(&monitor, &MouldMonitor::sigNotice, this, [&notices](const QString &text, bool shown) {
        notices << (shown ? QStringLiteral("+") : QStringLiteral("-")) + text;
    });
    QVERIFY(monitor.build());
    monitor.start();

    const QStringList systemRows = manager.damagedRows();
    QCOMPARE(systemRows.size(), 1);
    const CameraCore &core = *monitor.cores().first();
    QCOMPARE(core.storedRegions().damagedDetections(), 1 << 1);
    const QString regionRows = core.storedRegions().damageTexts().value(0);
    QVERIFY(notices.contains(QLatin1Char('+') + systemRows.first()));
    QVERIFY(notices.contains(QLatin1Char('+') + regionRows));
    QCOMPARE(core.storedRegions().regionCount(1), 4);
    // What the damaged rows held is not known: the clamp waits until they are written again.
    constexpr quint16 kClamp = 1u << IoEncoding::kClampOutput;
    QCOMPARE(monitor.ioLink().heldOutputs(), kClamp);

    // Leaving the area editor offers to store the damaged camera, which writes its rows whole.
    QVERIFY(monitor.regionsEdited());
    QVERIFY(monitor.storeEditedRegions(&error));
    QVERIFY(!monitor.regionsEdited());
    QCOMPARE(notices.last(), QLatin1Char('-') + regionRows);
    QCOMPARE(regionRow(QStringLiteral("detect1")), QStringLiteral("4 0 0 0 0 0 0 0 0"));
    QVERIFY(notices.contains(QLatin1Char('+') + systemRows.first()));
    QCOMPARE(monitor.ioLink().heldOutputs(), kClamp);

    // Any settings save writes every system row.
    QVERIFY(monitor.saveSystemParameters(manager.live(), &error));
    QCOMPARE(notices.last(), QLatin1Char('-') + systemRows.first());
    QCOMPARE(rowValue(QStringLiteral("enable")), QStringLiteral("1 1 1 1 1 1 1 1"));
    QCOMPARE(monitor.ioLink().heldOutputs(), quint16(0));
}

QTEST_GUILESS_MAIN(TestDamagedRows)
#include "tst_damagedrows.moc"
