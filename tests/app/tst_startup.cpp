#include "app/mapplication.h"
#include "app/startup.h"
#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "recordingcommands.h"
#include "scriptedquestions.h"
#include "ui/diveduradi.h"
#include "ui/globalpixmaps.h"

#include <QLibrary>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Sets position (1-based) of a stored sysparam row.
void setStoredValue(const QString &key, int position, int value)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), key);
    database.setDatabaseName(QStringLiteral("PARAM.db"));
    QVERIFY(database.open());
    {
        QSqlQuery query(database);
        query.prepare(QStringLiteral("SELECT value FROM sysparam WHERE name = ?"));
        query.addBindValue(key);
        QVERIFY(query.exec() && query.next());
        QStringList values = query.value(0).toString().split(QLatin1Char(' '));
        QVERIFY(values.size() >= position);
        values[position - 1] = QString::number(value);
        query.prepare(QStringLiteral("UPDATE sysparam SET value = ? WHERE name = ?"));
        query.addBindValue(values.join(QLatin1Char(' ')));
        query.addBindValue(key);
        QVERIFY(query.exec());
    }
    database.close();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(key);
}

} // namespace

// One start-up per process, as on the panel: the steps leave process-wide state behind.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void startsInTheStoredLanguageWithoutTheLampLibrary();
    // Stops at the parameters, before anything a first start-up left behind is touched.
    void missingParameterFileIsOfferedBackNotRebuilt();
};

void TestStartup::startsInTheStoredLanguageWithoutTheLampLibrary()
{
    QTemporaryDir dataFolder;
    QVERIFY(QDir::setCurrent(dataFolder.path()));
    QCOMPARE(QProcess::execute(QStringLiteral(MAKEDATA), {dataFolder.path()}), 0);
    setStoredValue(QStringLiteral("system2"), 13, 7);
    QSettings panel(QStringLiteral("panel.ini"), QSettings::IniFormat);
    panel.setValue(QStringLiteral("gpioLibrary"), QStringLiteral(FAKE_GPIO_INIT_FAILS));
    // No host device and no open port beyond loopback.
    panel.setValue(QStringLiteral("ioDevice"), dataFolder.filePath(QStringLiteral("no-board")));
    panel.setValue(QStringLiteral("modbusAddress"), QStringLiteral("127.0.0.1"));
    panel.setValue(QStringLiteral("modbusPort"), 0);
    panel.sync();

    RecordingCommands host;
    ScriptedQuestions questions;
    Startup startup(questions);
    QVERIFY(startup.run());

    QCOMPARE(languageIndex, 0);
    // No camera anywhere: the operator is asked about the serial binding (and declines), and
    // the monitor runs on two simulated cameras.
    QCOMPARE(questions.asked, QStringList {text(Msg::NoCameraClearSerials)});
    QVERIFY(simulationMode);
    QCOMPARE(cameraCount, 2);
    QVERIFY(!gpioAvailable);
    using Count = int (*)();
    const auto writes = reinterpret_cast<Count>(
            QLibrary::resolve(QStringLiteral(FAKE_GPIO_INIT_FAILS), "fakeGpioWriteCount"));
    QVERIFY(writes);
    QCOMPARE(writes(), 0);

    QVERIFY(startup.window());
    QCOMPARE(&startup.window()->monitor(), startup.monitor());
    QVERIFY(startup.window()->isFullScreen());
    // The initialisation notice is gone once the window is up.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(widget->objectName() != QStringLiteral("initialisationNotice")
                || !widget->isVisible());
    QCOMPARE(QFontInfo(QFont(QStringLiteral("SimHei"))).family(),
             QStringLiteral("WenQuanYi Zen Hei"));
    QVERIFY(QFileInfo(QStringLiteral("cnt_net/workspace/LOG")).isDir());
    // Compiled-in pictures are there even in an empty data folder; files simply are not.
    for (const auto pixmap :
         {GlobalPixmap::SliderUp, GlobalPixmap::SliderDown, GlobalPixmap::SliderTrack})
        QVERIFY(!globalPixmap(pixmap).isNull());
    QVERIFY(globalPixmap(GlobalPixmap::Logo).isNull());
    QVERIFY(QFileInfo(QStringLiteral("RECORD")).isDir());
    QVERIFY(host.calls.isEmpty());
}

void TestStartup::missingParameterFileIsOfferedBackNotRebuilt()
{
    QTemporaryDir dataFolder;
    QVERIFY(QDir::setCurrent(dataFolder.path()));
    QCOMPARE(QProcess::execute(QStringLiteral(MAKEDATA), {dataFolder.path()}), 0);
    QVERIFY(QFile::rename(QStringLiteral("PARAM.db"), QStringLiteral("PARAM.db.good")));

    RecordingCommands host;
    ScriptedQuestions declining(false);
    Startup startup(declining);
    QVERIFY(!startup.run());

    // One question offering the plant's last copy; declined, nothing is rebuilt or restarted.
    QCOMPARE(declining.asked.size(), 1);
    QVERIFY2(declining.asked.first().contains(QStringLiteral("将恢复最近一次保存的参数。")),
             qPrintable(declining.asked.first()));
    QVERIFY(host.calls.isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("PARAM.db")));
    QVERIFY(!QFile::exists(QStringLiteral("PARAM.db.defaults")));
    QVERIFY(!startup.window());
}

int main(int argc, char *argv[])
{
    MApplication application(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
