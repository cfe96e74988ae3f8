/*
 * Builds the advanced settings page in three columns: parameter groups with maintenance commands,
 * numeric limits with passwords, and switches. Numeric fields and switches are bound through
 * m_fields to the edited SystemParameters copy, and loadFromRecord and storeToRecord move values
 * between them. Most commands go through ask with a confirmation text and do their work in the
 * callback. Work that must wait for the settings dialog to close is handed over with
 * sigAcceptThen. Results go out as sigWarning. Group commands work through ParameterGroups, and
 * the export and exit boxes are parented to the main window so they outlive the dialog.
 */
#include "ui/settings/advanceparamwidget.h"

#include "base/datafolders.h"
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "base/panel.h"
#include "base/systemcommands.h"
#include "camera/camerachannel.h"
#include "camera/cameraregistry.h"
#include "monitor/mouldmonitor.h"
#include "params/parametergroups.h"
#include "params/parametermanager.h"
#include "params/session.h"
#include "records/imagearchive.h"
#include "records/operationrecord.h"
#include "ui/toolkit/checkbox.h"
#include "ui/toolkit/combobox.h"
#include "ui/toolkit/edit.h"
#include "ui/toolkit/editbox.h"
#include "ui/toolkit/modifytimewidget.h"
#include "ui/toolkit/questionbox.h"
#include "ui/toolkit/toolkitlook.h"
#include "ui/toolkit/warnbox.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Time limit, in milliseconds, for short system commands such as date and hwclock.
constexpr int kCommandTimeoutMs = 5000;
// The calibration program waits for the operator to touch its crosses.
constexpr int kCalibrationTimeoutMs = 5 * 60 * 1000;
// Only the first 32 Latin-1 characters of a new password are kept, although the fields accept 64.
constexpr int kPasswordLength = 32;
// Height of the edit rows, the group list and the password fields.
constexpr int kRowHeight = 50;
// Height of the maintenance buttons, above the 60-pixel minimum that addCommand sets.
constexpr int kCommandHeight = 70;
// The export starts once its notice is on the screen, or after this at the latest.

// A line of the catalogue as a caption: the entries carry the line breaks of the old panel.
QString caption(Msg::Entry entry)
{
    // Only the carriage returns go and the line feeds stay. For example, "A\r\nB" becomes "A\nB".
    return ::text(entry).remove(QLatin1Char('\r'));
}

// Where the boxes of a command that outlives the dialog appear: the main window.
QWidget *mainWindowOf(QWidget *page)
{
    // The page's top-level window is the settings dialog, and its parent's window is the main
    // window. A dialog without a parent is its own host.
    QWidget *dialog = page->window();
    return dialog->parentWidget() ? dialog->parentWidget()->window() : dialog;
}

// Stops every camera before the program ends, so the devices are free for the next start: each
// on its own thread, all at once; the channels wait for them as the program ends.
void closeCameras(MouldMonitor &monitor)
{
    for (CameraChannel *channel : monitor.cameras().cameras())
        channel->shutdown();
}

} // namespace

AdvanceParamWidget::AdvanceParamWidget(MouldMonitor &monitor, SystemParameters &edit,
                                       QWidget *parent)
    : TabParamWidget(monitor, edit, parent), m_mountStick(mountUsbStick)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(16);
    // Columns run left to right, and the stretch keeps them packed to the left.
    layout->addWidget(createGroupColumn());
    layout->addWidget(createLimitColumn());
    layout->addWidget(createSwitchColumn());
    layout->addStretch();
}

QWidget *AdvanceParamWidget::createGroupColumn()
{
    auto *column = new QWidget(this);
    column->setFixedWidth(380);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    layout->addWidget(groupHeading(::text(Msg::ParameterGroup), column));
    m_groups = new ComboBox(column);
    m_groups->setObjectName(QStringLiteral("groupList"));
    m_groups->setItemStyle(kRowHeight);
    m_groups->setFixedHeight(kRowHeight);
    // The frame's style sheet would otherwise shrink the group names.
    m_groups->setStyleSheet(m_groups->styleSheet() + QStringLiteral("QComboBox{font-size: 24px;}"));
    layout->addWidget(m_groups);
    // The keyboard opens over the page: the column is too narrow to hold it.
    m_groupName = new Edit(Edit::Text | Edit::InCompound, column);
    m_groupName->setObjectName(QStringLiteral("groupName"));
    m_groupName->setPlaceholderText(QObject::tr("参数组名称"));
    m_groupName->setFixedHeight(kRowHeight);
    m_groupName->setStyleSheet(
            QStringLiteral("QLineEdit{background-color: white;color: black;font-size: 24px;}"));
    layout->addWidget(m_groupName);
    // Picking a group copies its name into the field that the group commands read. Index -1 leaves
    // the field as it is.
    connect(m_groups, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0)
            m_groupName->setText(m_groups->itemText(index));
    });

    auto *groupCommands = new QHBoxLayout;
    groupCommands->setSpacing(10);
    // Each row gives the button's object name, its caption and the slot its click runs.
    const struct
    {
        const char *name;
        Msg::Entry text;
        void (AdvanceParamWidget::*slot)();
    } groupButtons[] = {
            {"pCButtonBackup", Msg::Backup, &AdvanceParamWidget::SlotParaGroupBackup},
            {"pCButtonRestore", Msg::Restore, &AdvanceParamWidget::SlotParaGroupRestore},
            {"pCButtonDelete", Msg::Delete, &AdvanceParamWidget::SlotParaGroupDelete},
    };
    for (const auto &command : groupButtons) {
        QPushButton *button =
                addCommand(QLatin1String(command.name), caption(command.text), column);
        connect(button, &QPushButton::clicked, this, command.slot);
        groupCommands->addWidget(button);
    }
    layout->addLayout(groupCommands);

    layout->addSpacing(20);
    layout->addWidget(groupHeading(QObject::tr("系统维护"), column));
    auto *maintenance = new QGridLayout;
    maintenance->setSpacing(10);
    const struct
    {
        const char *name;
        Msg::Entry text;
        void (AdvanceParamWidget::*slot)();
    } commands[] = {
            {"pCButtonExportData", Msg::ExportData, &AdvanceParamWidget::SlotExportData},
            {"pBtnModifyTime", Msg::ModifyTime, &AdvanceParamWidget::SlotModifyTime},
            {"pBtnCalibrateTouch", Msg::CalibrateTouchScreen, &AdvanceParamWidget::SlotCalibration},
            {"pCButtonResoryFactorySet", Msg::RestoreFactorySet,
             &AdvanceParamWidget::SlotRestoreFactorySet},
            {"pCButtonUpdateApp", Msg::UpdateProgram, nullptr},
            {"pCButtonVersionLibrary", Msg::VersionLibrary, nullptr},
            {"pCButtonExit", Msg::Exit, &AdvanceParamWidget::SlotExit},
    };
    // Buttons fill a two-column grid row by row: position 0 goes to (0,0), 1 to (0,1), 2 to (1,0),
    // and the seventh, Exit, to (3,0).
    int position = 0;
    for (const auto &command : commands) {
        QPushButton *button =
                addCommand(QLatin1String(command.name), caption(command.text), column);
        button->setFixedHeight(kCommandHeight);
        // A null slot marks a command that is not offered yet. Its button still takes its grid
        // cell, disabled, with the notice added to the caption and as its tooltip.
        if (command.slot) {
            connect(button, &QPushButton::clicked, this, command.slot);
        } else {
            // The software update comes with its own piece of work.
            const QString later = QObject::tr("此功能稍后提供");
            button->setText(button->text() + QLatin1Char('\n') + later);
            button->setToolTip(later);
            button->setEnabled(false);
        }
        maintenance->addWidget(button, position / 2, position % 2);
        ++position;
    }
    // Exit is found by its object name among the column's children so it can get its own colours.
    QPushButton *exit = column->findChild<QPushButton *>(QStringLiteral("pCButtonExit"));
    exit->setStyleSheet(QStringLiteral("QPushButton{background-color: #F24C3F;}"
                                       "QPushButton:pressed{background-color: #FFC107;}"));
    layout->addLayout(maintenance);
    layout->addStretch();
    return column;
}

QWidget *AdvanceParamWidget::createLimitColumn()
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(groupHeading(QObject::tr("参数编辑"), column));

    const QString seconds = QStringLiteral("S");
    SystemParameters &p = edit();
    // Each entry binds an edit box to an int field of the edited parameters, with its bounds. For
    // example, amplify accepts 0 to 4.
    const struct
    {
        const char *name;
        Msg::Entry label;
        int minimum;
        int maximum;
        int *field;
        QString unit;
        bool zeroMeansOff;
    } limits[] = {
            {"maxOffset", Msg::Offset, 1, 8000, &p.maxOffset, {}, false},
            {"amplify", Msg::Amplify, 0, 4, &p.amplify, {}, false},
            {"minSpot", Msg::MinSpot, 1, 20, &p.minSpot, {}, false},
            {"rotationAngle", Msg::Angle, 0, 180, &p.rotationAngle, {}, false},
            // 0 keeps the screen on.
            {"screenOffSeconds", Msg::ScreenOff, 30, 9999, &p.screenOffSeconds, seconds, true},
            {"autoLogoutSeconds", Msg::AutoLogout, 0, 1000, &p.autoLogoutSeconds, seconds, false},
            {"maxTemplates", Msg::TemplateNumber, 1, 100, &p.maxTemplates, {}, false},
            {"ngImageRecords", Msg::NgRecordCount, 0, 500, &p.ngImageRecords, {}, false},
            {"okImageRecords", Msg::OkRecordCount, 0, 500, &p.okImageRecords, {}, false},
    };
    for (const auto &limit : limits) {
        // m_fields builds the box bound to the field. Its load and store, called from
        // loadFromRecord and storeToRecord, are what copy the values.
        EditBox *box = m_fields.number(QLatin1String(limit.name), ::text(limit.label),
                                       limit.minimum, limit.maximum, limit.field, 1, limit.unit);
        // Zero is allowed only where it switches the feature off, which here is only
        // screenOffSeconds, whose range otherwise starts at 30.
        box->setZeroAllowed(limit.zeroMeansOff);
        layout->addWidget(box);
    }

    layout->addSpacing(16);
    auto *passwords = new QWidget(column);
    passwords->setObjectName(QStringLiteral("passwordManager"));
    auto *grid = new QGridLayout(passwords);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(groupHeading(::text(Msg::PasswordSettings), passwords), 0, 0, 1, 3);
    // The keypads open over the page rather than inside the small password box.
    auto passwordField = [passwords](int flags, const QString &objectName) {
        auto *field = new Edit(flags | Edit::TwoLevelsDeep, passwords);
        field->setObjectName(objectName);
        field->setEchoMode(QLineEdit::Password);
        field->setFixedSize(300, kRowHeight);
        field->setFont(ToolkitLook::pixelFont(24));
        return field;
    };
    m_newPassword = passwordField(Edit::Text, QStringLiteral("newPassword"));
    // Up to 64 characters can be typed, of which ChangePwd keeps 32.
    m_newPassword->setMaxLength(64);
    m_confirmPassword = passwordField(Edit::Text, QStringLiteral("confirmPassword"));
    m_confirmPassword->setMaxLength(64);
    m_servicePassword = passwordField(Edit::Numeric, QStringLiteral("servicePassword"));
    // Four characters, matching the exactly four digits that SlotSetServicePassword accepts.
    m_servicePassword->setMaxLength(4);
    const struct
    {
        QString label;
        Edit *field;
    } rows[] = {
            {::text(Msg::NewPassword), m_newPassword},
            {::text(Msg::ConfirmPassword), m_confirmPassword},
            // The advanced level's password; setting it needs that level.
            {QObject::tr("维护密码"), m_servicePassword},
    };
    // Rows start at 1, under the heading in row 0.
    int row = 1;
    for (const auto &entry : rows) {
        grid->addWidget(new QLabel(entry.label, passwords), row, 0);
        grid->addWidget(entry.field, row, 1);
        ++row;
    }
    QPushButton *change = addCommand(QStringLiteral("pCButtonChangePassword"),
                                     caption(Msg::ChangePassword), passwords);
    connect(change, &QPushButton::clicked, this, &AdvanceParamWidget::ChangePwd);
    // Change spans rows 1 and 2, beside both new-password fields. The service button sits beside
    // its own field in row 3.
    grid->addWidget(change, 1, 2, 2, 1);
    QPushButton *service =
            addCommand(QStringLiteral("pCButtonServicePassword"), QObject::tr("设置"), passwords);
    connect(service, &QPushButton::clicked, this, &AdvanceParamWidget::SlotSetServicePassword);
    grid->addWidget(service, 3, 2);
    // The stretch in the empty fourth column keeps the three used columns at their size.
    grid->setColumnStretch(3, 1);
    layout->addWidget(passwords);
    layout->addStretch();
    return column;
}

QWidget *AdvanceParamWidget::createSwitchColumn()
{
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(groupHeading(QObject::tr("参数开关"), column));

    SystemParameters &p = edit();
    const struct
    {
        const char *name;
        QString label;
        int *field;
    } switches[] = {
            {"showFactoryParameters", ::text(Msg::DisplayFactoryParam), &p.showFactoryParameters},
            {"showManualSnapshot", ::text(Msg::DisplayManualSnapshot), &p.showManualSnapshot},
            {"noDetectPassword", ::text(Msg::NoDetectPasswordProtection), &p.noDetectPassword},
            {"addTemplatePassword", ::text(Msg::AddTemplatePasswordProtection),
             &p.addTemplatePassword},
            {"stopDetectPassword", ::text(Msg::StopDetectPasswordProtection),
             &p.stopDetectPassword},
            {"saveAllAsTestImages", ::text(Msg::SaveAllAsTestImages), nullptr},
            {"templateIsNgImage", ::text(Msg::NgImage), &p.templateIsNgImage},
            {"realtimeRoiDisplay", ::text(Msg::RealtimeDisplayRoi), &p.realtimeRoiDisplay},
            {"statisticsEnabled", ::text(Msg::UseStatistic), &p.statisticsEnabled},
            {"logEnabled", ::text(Msg::UseLog), &p.logEnabled},
            {"temperatureWaveform", ::text(Msg::TemperatureWaveform), &p.temperatureWaveform},
            {"showAlgorithmHelp", QObject::tr("显示缺陷算法参数说明"), &p.showAlgorithmHelp},
            {"imageZoom", QObject::tr("图像放大缩小"), &p.imageZoom},
    };
    for (const auto &entry : switches) {
        // Entries with a field become bound switches. The one without a field becomes the
        // test-image box below.
        if (entry.field) {
            CheckBox *box = m_fields.option(QLatin1String(entry.name), entry.label, entry.field);
            box->setMinimumHeight(40);
            layout->addWidget(box);
            continue;
        }
        // A run-time flag of this process, not a setting: it takes effect at once and is off
        // after every start.
        m_saveAllAsTestImages = new CheckBox(entry.label, column);
        m_saveAllAsTestImages->setObjectName(QLatin1String(entry.name));
        m_saveAllAsTestImages->setMinimumHeight(40);
        layout->addWidget(m_saveAllAsTestImages);
        // The box writes straight to ImageArchive, not to the edited parameters, so storeToRecord
        // and a cancelled dialog do not touch it.
        connect(m_saveAllAsTestImages, &QCheckBox::toggled, this,
                [](bool on) { ImageArchive::setSaveAllAsTestImages(on); });
    }
    layout->addStretch();
    return column;
}

QPushButton *AdvanceParamWidget::addCommand(const QString &objectName, const QString &text,
                                            QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // Object names let the page find its buttons again, as createGroupColumn does for Exit.
    button->setObjectName(objectName);
    button->setMinimumSize(120, 60);
    // A click on a button does not take keyboard focus.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void AdvanceParamWidget::loadFromRecord()
{
    m_fields.load();
    // Set silently so that loading the page does not write its own state back to ImageArchive.
    m_saveAllAsTestImages->setCheckedSilently(ImageArchive::saveAllAsTestImages());
    // Called with no name, so the live parameter group is selected.
    refillGroups();
}

void AdvanceParamWidget::storeToRecord()
{
    // Only the bound fields are stored. The test-image flag and the passwords take other paths.
    m_fields.store();
}

void AdvanceParamWidget::refillGroups(const QString &select)
{
    // Signals are blocked so that clearing and refilling do not fire currentIndexChanged. The name
    // field is set by hand instead.
    const QSignalBlocker blocker(m_groups);
    m_groups->clear();
    const QStringList names = ParameterGroups::groupNames();
    // Each item's data is its position in the group list.
    for (int position = 0; position < names.size(); ++position)
        m_groups->addItem(names.at(position), position);
    // With no name given, the live parameters' stored group index picks the item. With a name, its
    // position is used, or -1 if it is absent. For example, after backing up "B" in ["A","B"],
    // current is 1.
    const int current = select.isEmpty() ? monitor().parameterManager().live().parameterGroup
                                         : int(names.indexOf(select));
    if (current >= 0 && current < names.size()) {
        m_groups->setCurrentIndex(current);
        m_groupName->setText(names.at(current));
    } else {
        // With no valid selection the list shows nothing, and the name field keeps its text.
        m_groups->setCurrentIndex(-1);
    }
}

int AdvanceParamWidget::groupPosition() const
{
    // Exact, case-sensitive match of the typed name against the listed groups. It returns -1 when
    // there is no match, so "a" does not find "A".
    return m_groups->findText(m_groupName->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void AdvanceParamWidget::reportGroupResult(GroupResult result, const QString &name,
                                           const QString &done)
{
    QString message;
    // Each GroupResult maps to a text. Done uses the caller's text.
    switch (result) {
    case GroupResult::Done:
        message = done;
        break;
    case GroupResult::EmptyName:
        message = ::text(Msg::GroupNameEmpty);
        break;
    case GroupResult::InvalidName:
        message = QObject::tr(
                "参数组名称只能是一个文件夹名：不能以“.”开头，不能包含 / \\ : * ? \" < > |");
        break;
    case GroupResult::NameExists:
        message = QObject::tr("参数组“%1”已存在").arg(name);
        break;
    case GroupResult::Protected:
        message = QObject::tr("参数组“%1”不能覆盖或删除").arg(name);
        break;
    case GroupResult::NoSuchGroup:
    // SameGroup is reported with the same text as a missing group.
    case GroupResult::SameGroup:
        message = QObject::tr("参数组“%1”不存在").arg(name);
        break;
    case GroupResult::DatabaseError:
        message = QObject::tr("参数数据库检查失败，参数组没有改变");
        break;
    case GroupResult::CopyFailed:
        message = QObject::tr("文件复制失败，参数组没有改变");
        break;
    case GroupResult::Interrupted:
        message = QObject::tr("参数组还原没有完成，下次启动时将完成还原");
        break;
    }
    // An empty Done text, as some callers pass, sends no warning.
    if (!message.isEmpty())
        emit sigWarning(message);
}

void AdvanceParamWidget::SlotParaGroupBackup()
{
    const QString name = m_groupName->text();
    // The name is checked before asking anything: empty, then not a valid folder name, then the
    // protected default group.
    if (name.isEmpty() || !ParameterGroups::isValidName(name)) {
        reportGroupResult(name.isEmpty() ? GroupResult::EmptyName : GroupResult::InvalidName, name,
                          {});
        return;
    }
    if (name == DataFolders::defaultGroup()) {
        reportGroupResult(GroupResult::Protected, name, {});
        return;
    }
    // Asked once. If the name already lists a group, a second question comes before it is
    // overwritten.
    ask(::text(Msg::ConfirmGroupBackup), [this, name] {
        if (groupPosition() < 0) {
            backUpGroup(name);
            return;
        }
        ask(::text(Msg::GroupNameExists), [this, name] { backUpGroup(name); });
    });
}

// The settings being edited go into "PARAM.db" first (the dialog closes as its confirm button
// does), so that the group holds what the operator sees. The dialog runs next as it closes,
// before it and its pages are deleted.
void AdvanceParamWidget::backUpGroup(const QString &name)
{
    emit sigAcceptThen([this, name] {
        ParameterGroups groups;
        const GroupResult result = groups.backupParameterGroup(name, true);
        // On success the new group is selected. On failure refillGroups falls back to the live
        // group.
        refillGroups(result == GroupResult::Done ? name : QString());
        reportGroupResult(result, name, QObject::tr("参数组“%1”已备份").arg(name));
    });
}

void AdvanceParamWidget::SlotParaGroupRestore()
{
    const QString name = m_groupName->text();
    // A name that is not listed is refused before asking. A listed one is restored with its
    // position.
    const int position = groupPosition();
    if (position < 0) {
        reportGroupResult(name.isEmpty() ? GroupResult::EmptyName : GroupResult::NoSuchGroup, name,
                          {});
        return;
    }
    ask(::text(Msg::ConfirmGroupRestore), [this, name, position] {
        ParameterGroups groups;
        MouldMonitor *monitor = &this->monitor();
        // Just before the restart: the record says what happened and is on the disk.
        connect(&groups, &ParameterGroups::sigRestored, this, [monitor](const QString &restored) {
            OperationRecord &record = monitor->record();
            record.InsertRecord(::text(Msg::GroupRestoredTo).arg(restored));
            record.FLushAll();
        });
        const GroupResult result = groups.restoreParameterGroup(name, position);
        // Done ends in the restart, which says enough.
        if (result != GroupResult::Done)
            reportGroupResult(result, name, {});
    });
}

void AdvanceParamWidget::SlotParaGroupDelete()
{
    const QString name = m_groupName->text();
    // The default group is checked before existence, so it is refused even though it is listed.
    if (name == DataFolders::defaultGroup()) {
        reportGroupResult(GroupResult::Protected, name, {});
        return;
    }
    if (groupPosition() < 0) {
        reportGroupResult(name.isEmpty() ? GroupResult::EmptyName : GroupResult::NoSuchGroup, name,
                          {});
        return;
    }
    ask(::text(Msg::ConfirmGroupDelete), [this, name] {
        ParameterGroups groups;
        const GroupResult result = groups.deleteParameterGroup(name);
        // The list is refilled either way and the live group selected again. The field is cleared
        // only on success, so after a failure the name stays for another try.
        refillGroups();
        if (result == GroupResult::Done)
            m_groupName->clear();
        reportGroupResult(result, name, QObject::tr("参数组“%1”已删除").arg(name));
    });
}

void AdvanceParamWidget::SlotRestoreFactorySet()
{
    // The question is the command's own caption with a question mark.
    ask(::text(Msg::RestoreFactorySet) + QLatin1Char('?'), [this] {
        ParameterGroups groups;
        const GroupResult result = groups.restoreFactorySet();
        // A missing factory pack gets its own message. Every other result goes through
        // reportGroupResult under the default group's name.
        if (result == GroupResult::NoSuchGroup) {
            emit sigWarning(QObject::tr("找不到出厂参数包"));
            return;
        }
        reportGroupResult(result, DataFolders::defaultGroup(),
                          QObject::tr("出厂参数包已交给程序更新，更新时生效"));
    });
}

// The export outlives the page: the copy goes on while the operator closes the settings, and
// the cycle goes on judging meanwhile. Its boxes stand over the main window.
void AdvanceParamWidget::SlotExportData()
{
    // While an exporter exists, a second tap does nothing.
    if (m_export)
        return;
    QWidget *host = mainWindowOf(this);
    // The exporter and its progress box are children of the main window, so closing the settings
    // dialog does not delete them.
    m_export = new DataExport(monitor().questions(), m_mountStick, host);
    auto *progress = new QuestionBox(QuestionBox::NoButton, host);
    progress->setObjectName(QStringLiteral("exportProgress"));
    // The box shows first with the first progress report, giving copied over total on a second
    // line, for example "12 / 40".
    connect(m_export, &DataExport::sigProgress, progress, [progress](int copied, int total) {
        progress->setMessage(QObject::tr("正在导出数据，请稍候……")
                             + QStringLiteral("\n%1 / %2").arg(copied).arg(total));
        progress->show();
    });
    connect(m_export, &DataExport::sigFinished, host,
            [exporter = m_export.data(), progress, host](DataExport::Result result) {
                progress->deleteLater();
                exporter->deleteLater();
                QString message;
                if (result == DataExport::Exported)
                    message = ::text(Msg::ExportSucceeded);
                else if (result == DataExport::Failed)
                    message = QObject::tr("导出失败：有文件没有复制到U盘，测试图片没有删除");
                // Results other than Exported and Failed end without a box.
                if (message.isEmpty())
                    return;
                auto *box = new Warnbox(host);
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->setMessage(message);
                box->show();
            });
    // Started only after both connections exist, so the first reports reach them.
    m_export->start();
}

void AdvanceParamWidget::SlotExit()
{
    ask(::text(Msg::ConfirmExitMonitor), [this] {
        MouldMonitor *monitor = &this->monitor();
        // Guarded, since the callback runs as the dialog closes and the window could go first.
        QPointer<QWidget> host = mainWindowOf(this);
        // The exit is recorded at once. Saving and flushing come later.
        monitor->record().InsertRecord(::text(Msg::ExitMonitorManually));
        // As the dialog closes, the live record is saved and an OK box appears. Only when that box
        // finishes do the cameras stop and the program exit.
        emit sigAcceptThen([monitor, host] {
            saveLiveRecord(*monitor);
            auto *box = new QuestionBox(QuestionBox::OkOnly, host);
            box->setAttribute(Qt::WA_DeleteOnClose);
            // Application-modal, so nothing else can be tapped while the exit waits.
            box->setWindowModality(Qt::ApplicationModal);
            box->setMessage(::text(Msg::ClickOkToExit));
            // finished fires however the box closes, so any close leads to the exit. The cameras
            // stop first, the record is flushed last, and then the program exits.
            connect(box, &QDialog::finished, box, [monitor] {
                closeCameras(*monitor);
                pauseBeforeRestart();
                monitor->record().FLushAll();
                SystemCommands::instance().exitProgram();
            });
            box->show();
        });
    });
}

void AdvanceParamWidget::SlotModifyTime()
{
    // Parented to the dialog window and window-modal over it, and deleted when closed.
    auto *picker = new modifyTimeWidget(window());
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setWindowModality(Qt::WindowModal);
    // Centred over the main window, not the dialog.
    picker->move(mainWindowOf(this)->geometry().center() - picker->rect().center());
    connect(picker, &modifyTimeWidget::sendModifyTime, this, [this](const QDateTime &time) {
        // The picked time is applied only after a second confirmation.
        ask(::text(Msg::ModifyTimeAndRestart), [this, time] { setClock(time); });
    });
    picker->show();
}

void AdvanceParamWidget::setClock(const QDateTime &time)
{
    SystemCommands &commands = SystemCommands::instance();
    // date -s sets the system clock from a yyyy-MM-dd hh:mm:ss string. hwclock --systohc then
    // copies it to the hardware clock so it holds across a reboot.
    commands.run(QStringLiteral("date"),
                 {QStringLiteral("-s"), time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
                 kCommandTimeoutMs);
    commands.run(QStringLiteral("hwclock"), {QStringLiteral("--systohc")}, kCommandTimeoutMs);
    MouldMonitor *monitor = &this->monitor();
    // After the clock change the dialog closes, the live record is saved and the program restarts,
    // with the time change given as the reason.
    emit sigAcceptThen([monitor] {
        saveLiveRecord(*monitor);
        restartProgram(*monitor, ::text(Msg::ModifyTime));
    });
}

// The calibration takes the screen and ends in a restart: the dialog is closed first.
void AdvanceParamWidget::SlotCalibration()
{
    MouldMonitor *monitor = &this->monitor();
    emit sigAcceptThen([monitor] {
        // Waits up to five minutes for the calibration program. The restart follows when run
        // returns.
        SystemCommands::instance().run(QStringLiteral("./tsc"), {}, kCalibrationTimeoutMs);
        restartProgram(*monitor);
    });
}

void AdvanceParamWidget::ChangePwd()
{
    const QString entered = m_newPassword->text();
    const QString repeated = m_confirmPassword->text();
    // The checks run in order: both fields filled, both equal, then Latin-1 only.
    if (entered.isEmpty() || repeated.isEmpty()) {
        emit sigWarning(::text(Msg::PasswordEmpty));
        return;
    }
    if (entered != repeated) {
        emit sigWarning(::text(Msg::PasswordsDiffer));
        return;
    }
    const QByteArray latin1 = entered.toLatin1();
    // Round trip through Latin-1: any character outside it, for example a Chinese character, comes
    // back changed, so the strings differ.
    if (QString::fromLatin1(latin1) != entered) {
        // A character the panel cannot store would turn into "?" and weaken the password.
        emit sigWarning(QObject::tr("密码只能包含西文字母、数字和符号"));
        return;
    }
    // Stored in clear in the edit copy only: saving the record replaces it by its hash.
    edit().password = QString::fromLatin1(latin1.left(kPasswordLength));
    // The fields are cleared only on success. A refused entry stays for correction.
    m_newPassword->clear();
    m_confirmPassword->clear();
    emit sigWarning(::text(Msg::PasswordChanged));
}

void AdvanceParamWidget::SlotSetServicePassword()
{
    // Exactly four ASCII digits: "0123" passes, while "123" and "12a4" do not. The expression is
    // static, so it is built once.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(m_servicePassword->text()).hasMatch()) {
        emit sigWarning(QObject::tr("维护密码必须是四位数字"));
        return;
    }
    Session &session = monitor().session();
    // Already at the advanced level, the password is stored without a login.
    if (session.level() == Session::AdvancedLevel) {
        storeServicePassword();
        return;
    }
    // Otherwise a login is requested. After it, the level is checked again because only the
    // advanced level may store the password. The callback uses the session by reference.
    session.requestLogin(true, this, [this, &session](bool granted) {
        if (granted && session.level() == Session::AdvancedLevel)
            storeServicePassword();
        else
            emit sigWarning(QObject::tr("只有高级用户可以设置维护密码"));
    });
}

void AdvanceParamWidget::storeServicePassword()
{
    const bool stored = Session::setServicePassword(m_servicePassword->text());
    // The field is cleared whether or not storing worked, so the digits do not stay on the page.
    m_servicePassword->clear();
    emit sigWarning(stored ? QObject::tr("维护密码已设置") : QObject::tr("维护密码保存失败"));
}
