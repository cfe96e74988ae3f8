/*
 * Hosts the six settings tabs over one shared edit copy of the system parameters and turns a
 * confirm press into an outcome. Each page loads from the edit copy when the dialog is built and
 * stores into it when confirmation starts. confirm then checks for a refusal, then for no change,
 * and otherwise asks the operator before saving. Every path ends in finish, which emits
 * sigConfirmed, closes the dialog, shows any warnings and runs the continuations queued by
 * acceptThen. Camera previews made while editing are undone against the live parameters whenever
 * the changes are not saved.
 */
#include "ui/settings/systemparamdialog.h"

#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "monitor/mouldmonitor.h"
#include "params/parametermanager.h"
#include "records/operationrecord.h"
#include "ui/settings/advanceparamwidget.h"
#include "ui/settings/cameraparamwidget.h"
#include "ui/settings/inputoutputparamwidget.h"
#include "ui/settings/networkparamwidget.h"
#include "ui/settings/recordwidget.h"
#include "ui/settings/systemparamwidget.h"
#include "ui/toolkit/edit.h"
#include "ui/toolkit/numcharinput.h"

#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kVersion = QStringLiteral("17.6.0.36");
// Tabs narrower than this leave room for the title bar's version and confirm button.
constexpr int kTabBarReserve = 335;

} // namespace

SystemParamDialog::SystemParamDialog(MouldMonitor &monitor, int selectedCamera, QWidget *parent)
    : CComp_DialogFrame(QObject::tr("参数设置"), parent), m_monitor(monitor)
{
    setObjectName(QStringLiteral("systemParamDialog"));
    setFixedSize(kWidth, kHeight);
    // Centres the dialog on its parent: the offset between the two centres becomes the dialog's
    // top-left position.
    if (parent)
        move(parent->geometry().center() - rect().center());
    setStyleSheet(darkStyle());

    auto *version = new QLabel(kVersion, titleBar());
    version->setObjectName(QStringLiteral("labVersion"));
    version->setFixedHeight(60);
    // The static_cast relies on the title bar using a QHBoxLayout; index 1 puts the version right
    // after its first item.
    auto *titleLayout = static_cast<QHBoxLayout *>(titleBar()->layout());
    titleLayout->insertWidget(1, version);

    m_tabs = new QTabWidget(contentWidget());
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setMinimumWidth(kWidth - 20);
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setTabsClosable(false);
    m_tabs->setMovable(false);
    auto *layout = new QVBoxLayout(contentWidget());
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(m_tabs);

    createPages(selectedCamera);
    m_tabs->tabBar()->setExpanding(true);
    // Min and max widths are set equal, which fixes each tab's width. For example, a minimum width
    // of 1900 with six pages gives (1900 − 335) / 6 = 260 by integer division, minus 1 = 259
    // pixels.
    if (m_pages.size() > 5) {
        const int tabWidth = (m_tabs->minimumWidth() - kTabBarReserve) / m_pages.size() - 1;
        m_tabs->tabBar()->setStyleSheet(
                QStringLiteral("QTabBar::tab { min-width: %1px; max-width: %1px; }").arg(tabWidth));
    }
    for (TabParamWidget *page : qAsConst(m_pages))
        page->loadFromRecord();
}

void SystemParamDialog::createPages(int selectedCamera)
{
    // All pages share this single edit copy, so storing from each page in turn builds one set of
    // edits that confirm compares with the live copy.
    SystemParameters &edit = m_monitor.parameterManager().editCopy();
    m_systemPage = new SystemParamWidget(m_monitor, edit);
    m_cameraPage = new CameraParamWidget(m_monitor, edit, selectedCamera);
    m_inputOutputPage = new InputOutputParamWidget(m_monitor, edit);
    m_networkPage = new NetworkParamWidget(m_monitor, edit);
    m_advancedPage = new AdvanceParamWidget(m_monitor, edit);
    m_recordPage = new RecordWidget(m_monitor, edit);
    addPage(m_systemPage, QObject::tr("系统参数"));
    addPage(m_cameraPage, QObject::tr("相机参数"));
    addPage(m_inputOutputPage, QObject::tr("输入输出"));
    addPage(m_networkPage, QObject::tr("网络设置"));
    addPage(m_advancedPage, QObject::tr("高级参数"));
    addPage(m_recordPage, QObject::tr("操作记录"));
    connect(m_cameraPage, &CameraParamWidget::showModeChange, this,
            &SystemParamDialog::showModeChange);
    connect(m_cameraPage, &CameraParamWidget::sigShowCamera, this,
            &SystemParamDialog::sigShowCamera);
}

void SystemParamDialog::addPage(TabParamWidget *page, const QString &title)
{
    m_tabs->addTab(page, title);
    m_pages << page;
    // Through sigAcceptThen a page can start the same confirmation as the confirm button and have
    // a step of its own run once it finishes.
    connect(page, &TabParamWidget::sigWarning, this, &SystemParamDialog::sigWarning);
    connect(page, &TabParamWidget::sigAcceptThen, this, &SystemParamDialog::acceptThen);
}

void SystemParamDialog::acceptDialog()
{
    acceptThen({});
}

void SystemParamDialog::acceptThen(const std::function<void()> &next)
{
    // The step is queued even while a confirmation is running, so every queued step runs once that
    // confirmation's finish is reached.
    if (next)
        m_next << next;
    // A second press while the question is open joins the first.
    if (m_confirming)
        return;
    m_confirming = true;
    // Pages store once per confirmation, before confirm compares the edit copy with the live
    // parameters.
    for (TabParamWidget *page : qAsConst(m_pages))
        page->storeToRecord();
    confirm();
}

void SystemParamDialog::confirm()
{
    ParameterManager &manager = m_monitor.parameterManager();
    const QString refusal = ParameterChanges::refusal(manager.editCopy(), cameraCount);
    const ParameterChanges changes = ParameterChanges::between(manager.live(), manager.editCopy());
    // A refusal takes precedence over any change: previews are undone and the edit copy is reset
    // before finishing as Refused, with the refusal shown as a warning.
    if (!refusal.isEmpty()) {
        undoPreviews(changes);
        finish(Refused, changes, {refusal});
        return;
    }
    if (!changes.any) {
        finish(Unchanged, changes);
        return;
    }
    // changes is captured by value, so the answer handler holds its own copy however late the
    // answer comes.
    m_monitor.questions().ask(::text(Msg::SaveSystemParametersQuestion), this,
                              [this, changes](bool yes) {
                                  if (yes) {
                                      save(changes);
                                      return;
                                  }
                                  undoPreviews(changes);
                                  finish(Declined, changes);
                              });
}

void SystemParamDialog::save(const ParameterChanges &changes)
{
    ParameterManager &manager = m_monitor.parameterManager();
    SystemParameters &edit = manager.editCopy();
    // The cycle assignment is applied to the edit copy before it becomes live, and its result is
    // handed to applyParameterChanges below.
    const std::optional<int> side = ParameterManager::applyCycleAssignment(edit);
    // A full copy of the old values serves both as the save's comparison base and as the rollback
    // if the save fails.
    const SystemParameters before = manager.live();
    manager.live() = edit;
    QString error;
    if (!m_monitor.saveSystemParameters(before, &error)) {
        // Nothing changed on disk, so nothing changes in the running system either.
        manager.live() = before;
        qWarning("The system parameters could not be saved: %s", qUtf8Printable(error));
        undoPreviews(changes);
        finish(NotStored, changes, {QObject::tr("系统参数保存失败，修改没有生效：") + error});
        return;
    }
    m_monitor.record().InsertRecord(changes.changeText);
    // The save replaced a new password by its stored form; the edit copy follows.
    edit = manager.live();
    m_monitor.applyParameterChanges(changes, side);
    finish(Saved, changes, changes.restartNotices);
}

void SystemParamDialog::undoPreviews(const ParameterChanges &changes)
{
    ParameterManager &manager = m_monitor.parameterManager();
    // Re-applies each camera's live settings to undo what the pages previewed, then resets the
    // edit copy to live so the next visit starts from the stored values.
    for (int camera = 0; camera < cameraCount; ++camera)
        m_monitor.applyCameraSettings(camera, changes.cameraSettings[size_t(camera)],
                                      manager.live());
    manager.editCopy() = manager.live();
}

void SystemParamDialog::finish(Outcome outcome, const ParameterChanges &changes,
                               const QStringList &warnings)
{
    // Cleared first, so a continuation run below can start a new confirmation instead of being
    // swallowed by the guard in acceptThen.
    m_confirming = false;
    emit sigConfirmed(outcome, changes);
    putKeypadsAway();
    accept();
    // Shown once the dialog is closed, so that they stay on the screen and can be answered.
    for (const QString &warning : warnings)
        emit sigWarning(warning);
    // std::exchange empties the queue before running it, so a step that queues another waits for
    // the next finish rather than being run or dropped here.
    const QList<std::function<void()>> next = std::exchange(m_next, {});
    for (const std::function<void()> &step : next)
        step();
}

void SystemParamDialog::showModeChange(int mode)
{
    // Mode 1 selects the see-through style; any other mode returns to the dark style.
    setStyleSheet(mode == 1 ? seeThroughStyle() : darkStyle());
}

void SystemParamDialog::mousePressEvent(QMouseEvent *event)
{
    // Any press on the dialog closes open keypads and clears focus before the frame handles the
    // press.
    putKeypadsAway();
    CComp_DialogFrame::mousePressEvent(event);
}

void SystemParamDialog::putKeypadsAway()
{
    Edit::closeOpenNumberKeyPad();
    NumCharInput::hideShared();
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
}
