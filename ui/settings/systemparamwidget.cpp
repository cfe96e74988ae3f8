/*
 * Builds the system page over the edit copy. Each field is bound through RecordFields to a member
 * of the record, so loading and storing are the field set's load and store, plus the language box
 * and the detection-mode labels. Three commands reach outside the edit copy. Clearing the counters
 * acts at once after a question. The language switch and the power-off instead hand a continuation
 * to the dialog through sigAcceptThen, which runs after the dialog's confirm step has closed it.
 * Those continuations capture the monitor rather than the page, since the page may already be
 * destroyed when they run.
 */
#include "ui/settings/systemparamwidget.h"

#include "base/globals.h"
#include "base/messagecatalogue.h"
#include "base/operatorquestion.h"
#include "monitor/mouldmonitor.h"
#include "params/parametermanager.h"
#include "records/cyclecounters.h"
#include "records/operationrecord.h"
#include "remote/modbusmap.h"
#include "ui/toolkit/colorbutton.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kDelayMaximum = 10000;
// Delays are stored in tenths of a second and shown in seconds.
constexpr int kTenths = 10;
// The detection mode value under which the delays and detection switches take numbered names and
// the second detection switch is shown.
constexpr int kCustomProcessMode = 3;
constexpr int kCommandWidth = 240;

QVBoxLayout *addColumn(QHBoxLayout *columns)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    columns->addLayout(column);
    return column;
}

// The button keeps the look its variant set and only gains a larger font, appended to that sheet.
// The fixed height matches the field rows, so the commands line up with the captions.
ColorButton *commandButton(const QString &text, const QString &name, int variant)
{
    auto *button = new ColorButton(text, nullptr, variant);
    button->setObjectName(name);
    button->setStyleSheet(button->styleSheet() + QStringLiteral("QPushButton{font-size: 24px;}"));
    button->setFixedSize(kCommandWidth, RecordFields::kRowHeight);
    return button;
}

// The stretch keeps caption and control together at the left of the column instead of spreading
// them over its width.
void addCommandRow(QVBoxLayout *column, const QString &caption, QWidget *control)
{
    auto *row = new QHBoxLayout;
    row->addWidget(RecordFields::caption(caption));
    row->addWidget(control);
    row->addStretch();
    column->addLayout(row);
}

} // namespace

SystemParamWidget::SystemParamWidget(MouldMonitor &monitor, SystemParameters &edit, QWidget *parent)
    : TabParamWidget(monitor, edit, parent)
{
    setObjectName(QStringLiteral("systemWgt"));
    SystemParameters &r = this->edit();
    const QString seconds = QObject::tr("秒");
    // Every delay field shares this range and the tenths scaling, so a stored 25 shows as 2.5
    // seconds.
    auto delay = [&](const QString &name, const QString &label, int *field) {
        return m_fields.number(name, label, 0, kDelayMaximum, field, kTenths, seconds);
    };

    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(20, 20, 20, 20);
    columns->setSpacing(40);

    QVBoxLayout *numbers = addColumn(columns);
    numbers->addWidget(groupHeading(QObject::tr("延时参数")));
    // One field per entry of m_delays, bound to the same index of trigInDelay. The captions are
    // left empty because showDetectionMode names them by the mode.
    for (size_t k = 0; k < m_delays.size(); ++k) {
        m_delays[k] = delay(QStringLiteral("trigInDelay%1").arg(k), QString(), &r.trigInDelay[k]);
        numbers->addWidget(m_delays[k]);
    }
    numbers->addWidget(groupHeading(QObject::tr("打开相机盖延时参数")));
    numbers->addWidget(
            delay(QStringLiteral("coverDelay0"), QObject::tr("一次延时"), &r.coverDelay[0]));
    numbers->addWidget(
            delay(QStringLiteral("coverDelay1"), QObject::tr("二次延时"), &r.coverDelay[1]));
    numbers->addWidget(groupHeading(QObject::tr("NG时自动重检次数")));
    numbers->addWidget(m_fields.number(QStringLiteral("mouldRecheckCount"), QObject::tr("模腔重检"),
                                       0, 10, &r.mouldRecheckCount));
    numbers->addWidget(groupHeading(QObject::tr("功能设置")));
    numbers->addWidget(m_fields.number(QStringLiteral("filterSize"), QObject::tr("过滤尺寸"), 1, 10,
                                       &r.filterSize));
    numbers->addWidget(m_fields.number(QStringLiteral("alarmArea"), QObject::tr("报警面积"), 0,
                                       1000, &r.alarmArea));
    numbers->addStretch();

    QVBoxLayout *switches = addColumn(columns);
    switches->addWidget(groupHeading(QObject::tr("参数开关")));
    // Left without a caption for the same reason: showDetectionMode names it by the mode.
    m_firstDetection = m_fields.option(QStringLiteral("productDetectionEnabled"), QString(),
                                       &r.productDetectionEnabled);
    m_secondDetection = m_fields.option(QStringLiteral("secondDetectionEnabled"),
                                        QObject::tr("启用二次检测"), &r.secondDetectionEnabled);
    for (CheckBox *box : {
                 m_firstDetection,
                 m_secondDetection,
                 m_fields.option(QStringLiteral("semiAuto"), QObject::tr("半自动"), &r.semiAuto),
                 // Stored as 0 for on and -1 for off.
                 m_fields.option(QStringLiteral("motionCorrection"), QObject::tr("运动矫正"),
                                 &r.motionCorrection, 0, -1),
                 m_fields.option(QStringLiteral("syncMouldWithProduct"),
                                 QObject::tr("模腔参数同步成品参数"), &r.syncMouldWithProduct),
                 m_fields.option(QStringLiteral("isPswUsed"), QObject::tr("启用密码保护"),
                                 &r.isPswUsed),
                 m_fields.option(QStringLiteral("templateAutoUpdate"), QObject::tr("模板自动更新"),
                                 &r.templateAutoUpdate),
         })
        switches->addWidget(box);

    switches->addSpacing(30);
    switches->addWidget(groupHeading(QObject::tr("参数管理")));
    auto *clear = commandButton(QObject::tr("清零"), QStringLiteral("pCButtonClearCount"),
                                ColorButton::Normal);
    addCommandRow(switches, QObject::tr("计数清零"), clear);
    // One entry per language index, so the box's index is the languageIndex value that
    // loadFromRecord sets and languageChosen receives.
    QStringList languages;
    for (int language = 0; language < kLanguageCount; ++language)
        languages << ::text(Msg::English, language);
    m_language = m_fields.choice(QStringLiteral("languageCombo"), languages);
    addCommandRow(switches, QObject::tr("系统语言"), m_language);
    auto *power = commandButton(QObject::tr("关闭电源"), QStringLiteral("pCButtonPowerOff"),
                                ColorButton::Warning);
    addCommandRow(switches, QObject::tr("电源管理"), power);
    switches->addStretch();
    columns->addStretch();

    connect(clear, &QPushButton::clicked, this, &SystemParamWidget::clearCounters);
    connect(m_language, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SystemParamWidget::languageChosen);
    connect(power, &QPushButton::clicked, this, &SystemParamWidget::powerOff);
}

void SystemParamWidget::loadFromRecord()
{
    m_fields.load();
    // Signals are blocked so that showing the current language does not reach languageChosen and
    // raise the switching question.
    const QSignalBlocker blocker(m_language);
    m_language->setCurrentIndex(languageIndex);
    showDetectionMode();
}

void SystemParamWidget::storeToRecord()
{
    m_fields.store();
}

void SystemParamWidget::showDetectionMode()
{
    // Example: in the custom mode with detectionCount 3, the first two delays take the first and
    // second names and the third delay shows, while the fourth stays hidden. In any other mode,
    // the first two are named after the product and the mould, and the last two delays are hidden,
    // like the second detection switch.
    const bool custom = edit().detectionMode == kCustomProcessMode;
    m_delays[0]->setText(custom ? QObject::tr("一次延时") : QObject::tr("成品延时"));
    m_delays[1]->setText(custom ? QObject::tr("二次延时") : QObject::tr("模腔延时"));
    m_delays[2]->setText(QObject::tr("三次延时"));
    m_delays[3]->setText(QObject::tr("四次延时"));
    m_delays[2]->setVisible(custom && detectionCount > 2);
    m_delays[3]->setVisible(custom && detectionCount > 3);
    m_firstDetection->setText(custom ? QObject::tr("启用一次检测") : QObject::tr("启用成品检测"));
    m_secondDetection->setVisible(custom);
}

void SystemParamWidget::clearCounters()
{
    ask(QObject::tr("确定要清零计数吗？"), [this] {
        // Clearing records the line in the operation record itself.
        const bool saved = CycleCounters::instance().clearCounters();
        monitor().modbus().updateModbusCounters(cameraCount);
        if (!saved)
            emit sigWarning(QObject::tr("计数已清零，但没有保存成功：重启后会恢复原来的计数！"));
    });
}

void SystemParamWidget::languageChosen(int index)
{
    // A choice of the current language or an index outside the languages is ignored. Declining
    // resets the box with signals blocked, so the reset does not come back here.
    if (index == languageIndex || index < 0 || index >= kLanguageCount)
        return;
    monitor().questions().ask(::text(Msg::SwitchLanguageQuestion), this,
                              [this, index](bool confirmed) {
                                  if (confirmed) {
                                      switchLanguage(index);
                                      return;
                                  }
                                  const QSignalBlocker blocker(m_language);
                                  m_language->setCurrentIndex(languageIndex);
                              });
}

void SystemParamWidget::switchLanguage(int index)
{
    // The line is recorded and languageIndex is set before the dialog closes, so the live record
    // saved after the confirm step carries the new index. The continuation holds a raw monitor
    // pointer and a guarded page pointer, because the page may be gone by the time it runs.
    MouldMonitor *monitor = &this->monitor();
    monitor->record().InsertRecord(::text(Msg::SwitchLanguageRecord));
    const int previous = languageIndex;
    languageIndex = index;
    // The saved record carries the new language into the next start.
    QPointer<SystemParamWidget> page(this);
    emit sigAcceptThen([monitor, page, previous] {
        ParameterManager &manager = monitor->parameterManager();
        QString error;
        // A refused save restores the previous language, so the program keeps the language it is
        // showing. The warning is emitted only while the page still exists. A successful save
        // restarts the program in the new language.
        if (!manager.saveSystemParameters(manager.live(), &error)) {
            languageIndex = previous;
            qWarning("Language not switched, the parameters could not be saved: %s",
                     qUtf8Printable(error));
            if (page)
                emit page->sigWarning(QObject::tr("系统参数保存失败，语言没有切换：") + error);
            return;
        }
        restartProgram(*monitor);
    });
}

void SystemParamWidget::powerOff()
{
    // Only after the operator confirms does the dialog settle pending changes, and only then does
    // restartOrPowerOff run, with the monitor as its only capture.
    ask(::text(Msg::ConfirmPowerOff), [this] {
        MouldMonitor *monitor = &this->monitor();
        emit sigAcceptThen([monitor] { restartOrPowerOff(*monitor); });
    });
}
