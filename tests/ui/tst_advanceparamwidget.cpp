// First: it sets how QtTest delivers touches.
#include "../support/recordingcommands.h"
#include "app/mapplication.h"
#include "base/clock.h"
#include "base/database.h"
#include "base/datafolders.h"
#include "base/messagecatalogue.h"
#include "monitor/mouldmonitor.h"
#include "monitorwindow.h"
#include "params/parametergroups.h"
#include "params/parametermanager.h"
#include "params/passwordhash.h"
#include "params/session.h"
#include "records/operationrecord.h"
#include "ui/diveduradi.h"
#include "ui/settings/advanceparamwidget.h"
#include "ui/settings/recordwidget.h"
#include "ui/settings/systemparamdialog.h"
#include "ui/toolkit/combobox.h"
#include "ui/toolkit/datetimefield.h"
#include "ui/toolkit/edit.h"
#include "ui/toolkit/modifytimewidget.h"
#include "ui/toolkit/numberkeypad.h"
#include "ui/toolkit/numcharinput.h"

#include <QDirIterator>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTableView>

namespace {

// Waits are long because the monitor and the machine simulator run for real.
constexpr int kTimeoutMs = 30000;
// The service password set again before each row of servicePasswordNeedsTheAdvancedLevel; one row
// types it into the login box.
const QString kServiceCode = QStringLiteral("9753");

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields a marker instead of empty bytes, so it never compares
    // equal to an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The password row as "PARAM.db" holds it.
QString storedPasswordRow()
{
    // The word "missing" stands in for the row when the query fails or finds nothing, so a prefix
    // check fails with that word in its message.
    QSqlQuery query(Database::open(ParameterManager::parameterFile()));
    if (!Database::exec(query, QStringLiteral("select value from sysparam where name='password'"))
        || !query.next())
        return QStringLiteral("missing");
    return query.value(0).toString();
}

// Every file of the data folder that holds text, hidden ones included.
QStringList filesHolding(const QByteArray &text)
{
    QStringList holding;
    // The walk starts at the current folder, which is the fixture's data folder, and goes down
    // into every subfolder.
    QDirIterator it(QDir::currentPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (contentOf(path).contains(text))
            holding << path;
    }
    return holding;
}

} // namespace

// Lets a QTest data column carry lists of Operator answers.
Q_DECLARE_METATYPE(Operator::Answer)

// The advanced page and the operation-record page in the whole monitor: parameter groups,
// the commands that reach the host, the passwords, the export and the record viewer.
class TestAdvanceParamWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void groupBackupRestoreAndDelete();
    void refusedGroupCommandsAskNothing_data();
    void refusedGroupCommandsAskNothing();
    void passwordIsStoredOnlyAsItsHash();
    void keypadsOpenWhollyOnThePage_data();
    void keypadsOpenWhollyOnThePage();
    void refusedPasswordsLeaveTheEditCopy_data();
    void refusedPasswordsLeaveTheEditCopy();
    void servicePasswordNeedsTheAdvancedLevel_data();
    void servicePasswordNeedsTheAdvancedLevel();
    void exportSaysHowItEnded_data();
    void exportSaysHowItEnded();
    void recordPageListsTheDaysAndClearsToday();
    // Last: the exit closes the cameras.
    void maintenanceCommandsReachTheHost_data();
    void maintenanceCommandsReachTheHost();

private:
    // Null once the dialog has closed; several tests wait for exactly that.
    SystemParamDialog *dialog() const { return m_fixture.window->settingsDialog(); }
    AdvanceParamWidget *page() const { return dialog()->advancedPage(); }
    void openSettings();
    // Closes the dialog with "确定", declining a save should it ask.
    void closeSettings();
    void tap(const QString &button);
    // Looks fields up by object name, so a renamed field makes this null.
    Edit *field(const QString &name) const { return page()->findChild<Edit *>(name); }
    ComboBox *groupList() const { return page()->findChild<ComboBox *>("groupList"); }
    QStringList hostCalls() const;

    // Members are built in this order, so the recorder below is installed before initTestCase
    // starts the monitor, and every host command of the run is recorded instead of run.
    MonitorWindow m_fixture;
    Operator m_operator;
    RecordingCommands m_host;
};

void TestAdvanceParamWidget::initTestCase()
{
    // The monitor is started once for the whole run; every test function shares the one window.
    m_fixture.start();
}

void TestAdvanceParamWidget::init()
{
    // The logs are cleared before each test function, so each one compares only what it caused
    // itself.
    m_fixture.records.clear();
    m_operator.boxesSeen.clear();
    m_operator.questions.clear();
    m_host.calls.clear();
}

void TestAdvanceParamWidget::cleanup()
{
    // Closes the dialog when a test function left it open, for example after a failed check.
    if (dialog())
        closeSettings();
    // Drops answers a test function did not use, so they cannot answer a box of the next one.
    m_operator.willAnswer({});
    m_fixture.closeWarnings();
}

// Opens the settings on the advanced page, as the operator's finger would find it.
void TestAdvanceParamWidget::openSettings()
{
    m_fixture.window->SlotSystemPara();
    // SlotSystemPara opens the dialog on whatever tab it starts with, so the advanced page is
    // chosen only once the dialog is up.
    QTRY_VERIFY_WITH_TIMEOUT(dialog() && dialog()->isVisible(), kTimeoutMs);
    dialog()->tabWidget()->setCurrentWidget(page());
    QTRY_VERIFY_WITH_TIMEOUT(page()->isVisible(), kTimeoutMs);
}

void TestAdvanceParamWidget::closeSettings()
{
    // A No is queued in case the dialog asks whether to save; the queue is emptied afterwards
    // because the question does not always come.
    m_operator.willAnswer({Operator::confirm(false)});
    Finger::tap(dialog()->confirmButton());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog(), kTimeoutMs);
    m_operator.willAnswer({});
}

void TestAdvanceParamWidget::tap(const QString &button)
{
    auto *target = page()->findChild<QPushButton *>(button);
    // A missing or disabled button fails the test, but QVERIFY2 returns from this helper only; the
    // caller goes on to its next check.
    QVERIFY2(target, qPrintable(button));
    QVERIFY2(target->isEnabled(), qPrintable(button));
    Finger::tap(target);
}

// What reached the host, without the backlight switching of the running window.
QStringList TestAdvanceParamWidget::hostCalls() const
{
    // Entries of the form "write <path> <value>" come from writeControlFile and are dropped; only
    // commands and restarts are kept.
    QStringList calls = m_host.calls;
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const QString &call) { return call.startsWith("write "); }),
                calls.end());
    return calls;
}

void TestAdvanceParamWidget::groupBackupRestoreAndDelete()
{
    const QString name = QStringLiteral("mould-A");
    const QString templateFile = DataFolders::templateFile(0, 0, 0);
    // The template's bytes are kept so that the restore can be shown to bring them back.
    const QByteArray templateImage = contentOf(templateFile);
    ParameterManager &manager = m_fixture.monitor->parameterManager();
    // The stored setting is kept so that it can be changed and then shown restored.
    const int amplify = manager.live().amplify;

    // Backup: the dialog closes as with "确定" (nothing changed, so nothing is asked), then the
    // group is written and becomes the current one.
    openSettings();
    field("groupName")->setText(name);
    // The one question expected is the confirmation of the backup.
    m_operator.willAnswer({Operator::confirm(true)});
    tap("pCButtonBackup");
    QTRY_VERIFY_WITH_TIMEOUT(!dialog(), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.warnings(),
                              QStringList {QObject::tr("参数组“%1”已备份").arg(name)}, kTimeoutMs);
    QCOMPARE(m_operator.questions, QStringList {::text(Msg::ConfirmGroupBackup)});
    QVERIFY(QFile::exists(DataFolders::groupFolder(name) + "/PARAM.db"));
    // The group number file holds the group's index in the list as decimal text: at index 1 it
    // reads "1".
    const int position = ParameterGroups::groupNames().indexOf(name);
    QVERIFY(position >= 0);
    QCOMPARE(contentOf(ParameterManager::groupNumberFile()), QByteArray::number(position));
    m_fixture.closeWarnings();

    // The working set moves on: another template, another setting in "PARAM.db".
    QVERIFY(writeFile(templateFile, "another template"));
    SystemParameters changed = manager.live();
    // Any value other than 0 becomes 0 and 0 becomes 1, so the saved setting always differs from
    // the one in the group.
    changed.amplify = amplify == 0 ? 1 : 0;
    QVERIFY(manager.saveSystemParameters(changed));

    // Restore: the group comes back and the program restarts with the record on the disk.
    openSettings();
    // The dialog opens on the group that the backup made current.
    QCOMPARE(groupList()->currentText(), name);
    // Switching the list fills the name field, checked both ways: to the default group and back to
    // the new one.
    groupList()->setCurrentIndex(groupList()->findText(DataFolders::defaultGroup()));
    QCOMPARE(field("groupName")->text(), DataFolders::defaultGroup());
    groupList()->setCurrentIndex(position);
    QCOMPARE(field("groupName")->text(), name);
    // Questions from the backup are cleared so only the restore's question is compared.
    m_operator.questions.clear();
    m_operator.willAnswer({Operator::confirm(true)});
    tap("pCButtonRestore");
    // The restore ends by asking the host to restart; the recorder only notes it, so the program
    // keeps running and the disk can be checked.
    QTRY_VERIFY_WITH_TIMEOUT(hostCalls().contains("restart"), kTimeoutMs);
    QCOMPARE(m_operator.questions, QStringList {::text(Msg::ConfirmGroupRestore)});
    QCOMPARE(m_fixture.records.constLast(), ::text(Msg::GroupRestoredTo).arg(name));
    // The group's copy of the template replaced the one written in between, byte for byte.
    QCOMPARE(contentOf(templateFile), templateImage);
    SystemParameters stored;
    // The setting is read back from the stored parameters, not from the live copy.
    manager.loadSystemParameters(stored);
    QCOMPARE(stored.amplify, amplify);
    closeSettings();

    // Delete: gone from the disk and from the list.
    openSettings();
    // The group is chosen by its text, not by the earlier position.
    groupList()->setCurrentIndex(groupList()->findText(name));
    m_operator.questions.clear();
    m_operator.willAnswer({Operator::confirm(true)});
    tap("pCButtonDelete");
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.warnings(),
                              QStringList {QObject::tr("参数组“%1”已删除").arg(name)}, kTimeoutMs);
    QCOMPARE(m_operator.questions, QStringList {::text(Msg::ConfirmGroupDelete)});
    QVERIFY(!QFileInfo::exists(DataFolders::groupFolder(name)));
    QCOMPARE(groupList()->findText(name), -1);
    // The list holds exactly the groups that remain on the disk.
    QCOMPARE(groupList()->count(), ParameterGroups::groupNames().size());
}

void TestAdvanceParamWidget::refusedGroupCommandsAskNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warning");

    // Backup and delete over the default group are refused with the same warning.
    const QString protectedGroup = QObject::tr("参数组“%1”不能覆盖或删除").arg("default");
    QTest::newRow("backup over default") << "pCButtonBackup"
                                         << "default" << protectedGroup;
    QTest::newRow("delete default") << "pCButtonDelete"
                                    << "default" << protectedGroup;
    QTest::newRow("backup without a name") << "pCButtonBackup"
                                           << "" << ::text(Msg::GroupNameEmpty);
    QTest::newRow("backup under a path")
            << "pCButtonBackup"
            << "../elsewhere"
            << QObject::tr(
                       "参数组名称只能是一个文件夹名：不能以“.”开头，不能包含 / \\ : * ? \" < > |");
    QTest::newRow("restore a group that is not there")
            << "pCButtonRestore"
            << "not-there" << QObject::tr("参数组“%1”不存在").arg("not-there");
}

void TestAdvanceParamWidget::refusedGroupCommandsAskNothing()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, warning);
    // Snapshots of the group list and of the default group's database, to prove the refusal
    // changed neither.
    const QStringList groups = ParameterGroups::groupNames();
    const QByteArray defaultDatabase = contentOf(DataFolders::defaultGroupFolder() + "/PARAM.db");

    openSettings();
    field("groupName")->setText(name);
    tap(button);
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.warnings(), QStringList {warning}, kTimeoutMs);
    QVERIFY(m_operator.boxesSeen.isEmpty());
    // A refused command leaves the dialog open, unlike a successful backup.
    QVERIFY(dialog());
    QCOMPARE(ParameterGroups::groupNames(), groups);
    QCOMPARE(contentOf(DataFolders::defaultGroupFolder() + "/PARAM.db"), defaultDatabase);
    // No host command may run for a refused command.
    QVERIFY(hostCalls().isEmpty());
}

void TestAdvanceParamWidget::keypadsOpenWhollyOnThePage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("text");

    QTest::newRow("group name") << "groupName" << true;
    QTest::newRow("new password") << "newPassword" << true;
    QTest::newRow("service password") << "servicePassword" << false;
}

// The fields sit in narrow boxes: a keypad clipped by its box could not be typed on.
void TestAdvanceParamWidget::keypadsOpenWhollyOnThePage()
{
    QFETCH(QString, name);
    QFETCH(bool, text);
    openSettings();
    // The dialog is made the active window so that the touched field takes the focus and opens its
    // keypad.
    QVERIFY(Finger::showActive(dialog()));
    Finger::tap(field(name));
    // The text column chooses the keypad: the shared character keypad for text fields, the number
    // keypad otherwise.
    QWidget *keypad = text ? static_cast<QWidget *>(NumCharInput::shared())
                           : static_cast<QWidget *>(Edit::openNumberKeyPad());
    QVERIFY(keypad);
    QTRY_VERIFY_WITH_TIMEOUT(keypad->isVisible(), kTimeoutMs);
    // The keypad must be a child of the page, so its geometry below is in the page's coordinates.
    QCOMPARE(keypad->parentWidget(), static_cast<QWidget *>(page()));
    QVERIFY(page()->rect().contains(keypad->geometry()));
    // The field's rectangle is mapped into the page's coordinates so it can be compared with the
    // keypad's.
    QVERIFY(!keypad->geometry().intersects(
            QRect(field(name)->mapTo(page(), QPoint()), field(name)->size())));
    // Both keypads are closed, whichever one was opened, so none is left open for the next row.
    NumCharInput::hideShared();
    Edit::closeOpenNumberKeyPad();
}

void TestAdvanceParamWidget::passwordIsStoredOnlyAsItsHash()
{
    // 40 characters: the first 32 are the password.
    const QString entered = QStringLiteral("Clear-Text-Password-0123456789-abcdefghi");
    // Guards the literal, since the checks below rest on its length.
    QCOMPARE(entered.size(), 40);
    const QString password = entered.left(32);

    openSettings();
    field("newPassword")->setText(entered);
    field("confirmPassword")->setText(entered);
    tap("pCButtonChangePassword");
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.warnings(), QStringList {::text(Msg::PasswordChanged)},
                              kTimeoutMs);
    // A change that is taken empties both fields.
    QVERIFY(field("newPassword")->text().isEmpty());
    QVERIFY(field("confirmPassword")->text().isEmpty());
    // The change reaches PARAM.db only when the dialog's save question is answered yes.
    m_operator.willAnswer({Operator::confirm(true)});
    Finger::tap(dialog()->confirmButton());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog(), kTimeoutMs);

    QCOMPARE(m_operator.questions, QStringList {::text(Msg::SaveSystemParametersQuestion)});
    const QString row = storedPasswordRow();
    QVERIFY2(row.startsWith("pbkdf2-sha256$"), qPrintable(row));
    // The hash matches the first 32 characters and not the full 40, so the stored password is the
    // truncated one.
    QVERIFY(PasswordHash::matches(row, password));
    QVERIFY(!PasswordHash::matches(row, entered));
    QCOMPARE(m_fixture.monitor->session().levelFor(password), int(Session::OperatorLevel));
    QCOMPARE(m_fixture.records.size(), 1);
    QVERIFY(m_fixture.records.first().endsWith(::text(Msg::PasswordModified)));
    // Nowhere in the clear: not in the databases, their journals, the logs or the record.
    OperationRecord::instance().FLushAll();
    // The search covers every file under the data folder, hidden ones included, for the UTF-8
    // bytes of the password.
    QCOMPARE(filesHolding(password.toUtf8()), QStringList());
}

void TestAdvanceParamWidget::refusedPasswordsLeaveTheEditCopy_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("warning");

    // Each row is one refusal; the last one has only characters outside Latin-1.
    QTest::newRow("both empty") << ""
                                << "" << ::text(Msg::PasswordEmpty);
    QTest::newRow("confirmation empty") << "abcd"
                                        << "" << ::text(Msg::PasswordEmpty);
    QTest::newRow("different") << "abcd"
                               << "abce" << ::text(Msg::PasswordsDiffer);
    QTest::newRow("beyond Latin-1")
            << "密码1234"
            << "密码1234" << QObject::tr("密码只能包含西文字母、数字和符号");
}

void TestAdvanceParamWidget::refusedPasswordsLeaveTheEditCopy()
{
    QFETCH(QString, entered);
    QFETCH(QString, repeated);
    QFETCH(QString, warning);

    openSettings();
    // The edit copy's password is taken after the dialog opens, so the check compares it with what
    // the dialog started from.
    const QString before = m_fixture.monitor->parameterManager().editCopy().password;
    field("newPassword")->setText(entered);
    field("confirmPassword")->setText(repeated);
    tap("pCButtonChangePassword");
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.warnings(), QStringList {warning}, kTimeoutMs);
    // A refused change must not reach the edit copy.
    QCOMPARE(m_fixture.monitor->parameterManager().editCopy().password, before);
}

void TestAdvanceParamWidget::servicePasswordNeedsTheAdvancedLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("login"); // what the operator types into the login box
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("warning");

    const QString set = QObject::tr("维护密码已设置");
    QTest::newRow("advanced user") << 2 << ""
                                   << "4321" << true << set;
    // The operator types the service password set above, so the login raises him.
    QTest::newRow("operator logs in as advanced user")
            << 1 << kServiceCode << "1357" << true << set;
    // An empty login cancels the login box, so the code is refused.
    QTest::newRow("operator cancels the login")
            << 1 << ""
            << "8642" << false << QObject::tr("只有高级用户可以设置维护密码");
    QTest::newRow("three digits") << 2 << ""
                                  << "123" << false << QObject::tr("维护密码必须是四位数字");
}

void TestAdvanceParamWidget::servicePasswordNeedsTheAdvancedLevel()
{
    QFETCH(int, level);
    QFETCH(QString, login);
    QFETCH(QString, code);
    QFETCH(bool, stored);
    QFETCH(QString, warning);
    // The service password is set again before each row, so a code stored by an earlier row does
    // not carry over.
    QVERIFY(Session::setServicePassword(kServiceCode));
    Session &session = m_fixture.monitor->session();

    openSettings();
    session.setLevel(level);
    // Only rows below the advanced level expect a login box, answered with the login column.
    if (level != Session::AdvancedLevel)
        m_operator.willAnswer({Operator::password(login)});
    field("servicePassword")->setText(code);
    tap("pCButtonServicePassword");
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.warnings(), QStringList {warning}, kTimeoutMs);
    // Every queued answer was used, so a login box did appear where one was expected.
    QVERIFY(m_operator.allAnswered());
    // The field is emptied only when the code was stored.
    QCOMPARE(field("servicePassword")->text().isEmpty(), stored);
    // Once a code is stored, it gives the advanced level and the old code no longer does; after a
    // refusal, the old code still works.
    QCOMPARE(session.levelFor(code) == Session::AdvancedLevel, stored);
    QCOMPARE(session.levelFor(kServiceCode) == Session::AdvancedLevel, !stored);
    QVERIFY(m_fixture.records.isEmpty());
    // Puts the session back at the advanced level for the later test functions.
    session.setLevel(Session::AdvancedLevel);
}

void TestAdvanceParamWidget::exportSaysHowItEnded_data()
{
    QTest::addColumn<bool>("stick");
    QTest::addColumn<bool>("damagedDatabase");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("warnings");

    // Without a stick, the monitor asks a second question after the export question and shows no
    // warning.
    QTest::newRow("no stick") << false << false
                              << QStringList {::text(Msg::ExportDataQuestion),
                                              ::text(Msg::NoUsbStick)}
                              << QStringList();
    QTest::newRow("exported") << true << false << QStringList {::text(Msg::ExportDataQuestion)}
                              << QStringList {::text(Msg::ExportSucceeded)};
    QTest::newRow("a database fails its check")
            << true << true << QStringList {::text(Msg::ExportDataQuestion)}
            << QStringList {QObject::tr("导出失败：有文件没有复制到U盘，测试图片没有删除")};
}

void TestAdvanceParamWidget::exportSaysHowItEnded()
{
    QFETCH(bool, stick);
    QFETCH(bool, damagedDatabase);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, warnings);
    QTemporaryDir stickFolder;
    QVERIFY(stickFolder.isValid());
    // Eight kilobytes of one letter, so the file is no database, made in the data folder to be
    // exported with the rest.
    const QString damaged = QStringLiteral("damaged.db");
    if (damagedDatabase)
        QVERIFY(writeFile(damaged, QByteArray(8192, 'x')));

    openSettings();
    if (stick)
        page()->setStickMount([&stickFolder] { return stickFolder.path(); });
    // Yes to the export; no stick (the host lists no device), and the operator gives up.
    QList<Operator::Answer> answers {Operator::confirm(true)};
    // A second answer, No, is queued only for rows that expect the second question.
    if (questions.size() > 1)
        answers << Operator::confirm(false);
    m_operator.willAnswer(answers);
    tap("pCButtonExportData");
    QTRY_COMPARE_WITH_TIMEOUT(m_operator.questions, questions, kTimeoutMs);
    // The copy runs on a worker thread; its commands are read once it has said how it ended.
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.warnings(), warnings, kTimeoutMs);
    // The last command to wait for is "sync" with a stick and "blkid" without one.
    QTRY_VERIFY_WITH_TIMEOUT(hostCalls().contains(stick ? "sync" : "blkid"), kTimeoutMs);
    if (stick) {
        // The stick is unmounted after everything else has reached the host.
        QCOMPARE(hostCalls().constLast(), "umount " + stickFolder.path());
        const QStringList copies =
                QDir(stickFolder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(copies.size(), 1);
        // The export writes one folder on the stick, with a copy of the data folder under the data
        // folder's own name.
        const QString copy = stickFolder.filePath(copies.first() + '/' + QDir::current().dirName());
        QCOMPARE(contentOf(copy + "/PARAM.db"), contentOf(ParameterManager::parameterFile()));
    }
    // Removed here so that later exports find no damaged database.
    QFile::remove(damaged);
}

void TestAdvanceParamWidget::recordPageListsTheDaysAndClearsToday()
{
    OperationRecord &record = OperationRecord::instance();
    QVERIFY(record.InsertRecord("earlier line"));
    QVERIFY(record.InsertRecord("latest line"));
    // Two archived days and one whose file is no database.
    record.close();
    QVERIFY(QDir().mkpath(DataFolders::recordFolder()));
    QDir archive(DataFolders::recordFolder());
    const QStringList days {"2001-02-03", "2001-02-05", "2001-02-04"};
    // Two archived days are copies of today's file; the third is 4096 bytes of one letter.
    QVERIFY(QFile::copy(OperationRecord::recordFile(), archive.filePath(days.at(0) + ".db")));
    QVERIFY(QFile::copy(OperationRecord::recordFile(), archive.filePath(days.at(1) + ".db")));
    QVERIFY(writeFile(archive.filePath(days.at(2) + ".db"), QByteArray(4096, 'x')));
    const QByteArray archivedDay = contentOf(archive.filePath(days.at(0) + ".db"));

    openSettings();
    RecordWidget *records = dialog()->recordPage();
    dialog()->tabWidget()->setCurrentWidget(records);
    QTRY_VERIFY_WITH_TIMEOUT(records->isVisible(), kTimeoutMs);
    QListWidget *list = records->dayList();
    auto row = [list](const QString &day) {
        const QList<QListWidgetItem *> found = list->findItems(day, Qt::MatchExactly);
        return found.size() == 1 ? list->row(found.first()) : -1;
    };
    // Today comes first in the list.
    QCOMPARE(list->item(0)->text(), Clock::today().toString("yyyy-MM-dd"));
    // The archived days follow newest first: 2001-02-05, then 2001-02-04, then 2001-02-03.
    QVERIFY(row(days.at(1)) > 0);
    QCOMPARE(row(days.at(2)), row(days.at(1)) + 1);
    QCOMPARE(row(days.at(0)), row(days.at(2)) + 1);
    QAbstractItemModel *lines = records->table()->model();
    QCOMPARE(lines->columnCount(), 3);
    QCOMPARE(lines->headerData(0, Qt::Horizontal).toString(), ::text(Msg::RecordTime));
    QCOMPARE(lines->headerData(1, Qt::Horizontal).toString(), ::text(Msg::RecordUser));
    QCOMPARE(lines->headerData(2, Qt::Horizontal).toString(), ::text(Msg::OperationContent));
    // The newest line is shown in the first row.
    QCOMPARE(lines->index(0, 2).data().toString(), QStringLiteral("latest line"));
    QCOMPARE(lines->index(1, 2).data().toString(), QStringLiteral("earlier line"));
    // Only today's record can be cleared.
    QVERIFY(records->clearButton()->isEnabled());

    // An archived day opens read-only and cannot be cleared; a damaged one shows nothing.
    records->UpdateRecord(list->item(row(days.at(0))));
    // The archived day is a copy of today's file, so it shows the same first line.
    QCOMPARE(lines->index(0, 2).data().toString(), QStringLiteral("latest line"));
    QVERIFY(!records->clearButton()->isEnabled());
    records->UpdateRecord(list->item(row(days.at(2))));
    // A file that is no database shows no rows rather than an error.
    QCOMPARE(lines->rowCount(), 0);

    // Clearing asks, empties today and says who did it; the archive stays.
    records->UpdateRecord(list->item(0));
    m_operator.willAnswer({Operator::confirm(true)});
    Finger::tap(records->clearButton());
    // After clearing, the one line left is the note of who cleared it.
    QTRY_COMPARE_WITH_TIMEOUT(lines->rowCount(), 1, kTimeoutMs);
    QCOMPARE(m_operator.questions, QStringList {::text(Msg::ConfirmClearOperationRecord)});
    QCOMPARE(lines->index(0, 2).data().toString(), ::text(Msg::OperationRecordClearedManually));
    QCOMPARE(contentOf(archive.filePath(days.at(0) + ".db")), archivedDay);

    closeSettings();
    // The archived files are removed so they do not show in later test functions.
    for (const QString &day : days)
        QVERIFY(QFile::remove(archive.filePath(day + ".db")));
}

void TestAdvanceParamWidget::maintenanceCommandsReachTheHost_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<Operator::Answer>>("answers");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("recorded");

    // Answers the time picker with a fixed date and time, which come back in the expected "date
    // -s" command.
    const Operator::Answer pickTime = [](QWidget *box) {
        auto *picker = qobject_cast<modifyTimeWidget *>(box);
        QVERIFY2(picker, "the time picker was expected");
        picker->addDate(QDate(2031, 7, 8));
        picker->timeField()->addTime(QTime(9, 10, 11));
        Finger::tap(picker->confirmButton());
    };
    QTest::newRow("time") << "pBtnModifyTime"
                          << QList<Operator::Answer> {pickTime, Operator::confirm(true)}
                          << QStringList {"date -s 2031-07-08 09:10:11", "hwclock --systohc",
                                          "restart"}
                          << ::text(Msg::ModifyTime);
    // Touch calibration asks nothing and writes no record; the empty string matches an empty
    // record list.
    QTest::newRow("touch calibration") << "pBtnCalibrateTouch" << QList<Operator::Answer>()
                                       << QStringList {"./tsc", "restart"} << QString();
    // The exit is confirmed twice before the host is asked to exit.
    QTest::newRow("exit") << "pCButtonExit"
                          << QList<Operator::Answer> {Operator::confirm(true),
                                                      Operator::confirm(true)}
                          << QStringList {"exit"} << ::text(Msg::ExitMonitorManually);
}

void TestAdvanceParamWidget::maintenanceCommandsReachTheHost()
{
    QFETCH(QString, button);
    QFETCH(QList<Operator::Answer>, answers);
    QFETCH(QStringList, calls);
    QFETCH(QString, recorded);

    openSettings();
    m_operator.willAnswer(answers);
    tap(button);
    // Every row ends with the settings dialog closed.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog(), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(hostCalls(), calls, kTimeoutMs);
    // Every queued answer was used, so each expected box did appear.
    QVERIFY(m_operator.allAnswered());
    // A closed camera may add its own line later.
    QCOMPARE(m_fixture.records.value(0), recorded);
}

int main(int argc, char *argv[])
{
    // The application is made before the test object, whose members start a timer and, in
    // initTestCase, build the widgets.
    MApplication application(argc, argv);
    TestAdvanceParamWidget test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_advanceparamwidget.moc"
