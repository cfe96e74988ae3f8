/*
 * Builds the signal settings page from tables of rows, each binding one control in m_fields to a
 * field of the edit copy by pointer, so loading and storing the page go through m_fields.load()
 * and m_fields.store(). The left column holds the timings and a grid of choices, the right column
 * the switches, and a bottom row the machine type, the mould side, the custom process buttons and
 * the port. The machine type decides which of its neighbours show, through showSystemFunction(),
 * on load and on every change. Storing also copies output 5's initial state to the later outputs.
 */
#include "ui/settings/inputoutputparamwidget.h"

#include "base/messagecatalogue.h"
#include "cycle/customprocess.h"
#include "params/systemparameters.h"
#include "ui/settings/customionamedialog.h"
#include "ui/settings/iodialog.h"
#include "ui/toolkit/colorbutton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Machine types of the system function combo.
enum SystemFunction { TwoColour = 1, Turntable = 2, MultipleDetections = 3 };
// The port list offers COM1 to COM9, one item per port.
constexpr int kSerialPorts = 9;
// Output 5 stands for outputs 5 to 10 on this page.
constexpr int kSharedOutput = 4;
constexpr int kChoiceWidth = 180;

} // namespace

InputOutputParamWidget::InputOutputParamWidget(MouldMonitor &monitor, SystemParameters &edit,
                                               QWidget *parent)
    : TabParamWidget(monitor, edit, parent)
{
    // Every field pointer in the tables below points into this edit copy; m_fields reads and
    // writes the copy through them.
    SystemParameters &r = this->edit();
    const QString seconds = QObject::tr("秒");

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(20, 20, 20, 20);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(40);
    page->addLayout(columns, 1);

    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    columns->addLayout(left);
    left->addWidget(groupHeading(QObject::tr("信号时间")));
    // One row of the timing group: the control's name, its caption, its range 0..maximum, the
    // divisor handed to the number box and the field it edits; every row shows seconds as its
    // unit.
    struct Timing
    {
        const char *name;
        QString label;
        int maximum;
        int divisor;
        int *field;
    };
    // The braced list is a temporary that lives until the loop ends, so the rows need no storage
    // of their own.
    for (const Timing &timing : {
                 Timing {"inputTimeout", ::text(Msg::InputTimeout), 10000, 1, &r.inputTimeout},
                 Timing {"ejectorPulse", ::text(Msg::EjectorPulse), 1000, 10, &r.ejectorPulse},
                 Timing {"clampPulse", ::text(Msg::ClampPulse), 1000, 10, &r.clampPulse},
                 Timing {"preCutClamp", ::text(Msg::PreCut), 100, 10, &r.preCutClamp},
                 Timing {"debounceTime", ::text(Msg::DebounceTime), 100, 10, &r.debounceTime},
                 Timing {"alarmDuration", QObject::tr("报警时长"), 100, 10, &r.alarmDuration},
         }) {
        left->addWidget(m_fields.number(QLatin1String(timing.name), timing.label, 0, timing.maximum,
                                        timing.field, timing.divisor, seconds));
    }

    left->addSpacing(20);
    left->addWidget(groupHeading(QObject::tr("输入输出状态")));
    const QStringList states {::text(Msg::OutputBreak), ::text(Msg::OutputClose)};
    struct Choice
    {
        QString name;
        QString label;
        QStringList items;
        int *field;
    };
    // Seven choices: what input 4 and output 4 stand for, then five initial states, the last of
    // them the shared output 5's, each picked from the two entries of states.
    const QList<Choice> choices {
            {QStringLiteral("input4UsedAs"),
             ::text(Msg::Input4UsedFor),
             {::text(Msg::Output4Reserve), ::text(Msg::Input4Open), ::text(Msg::Input4Safety),
              ::text(Msg::Input4Back)},
             &r.input4UsedAs},
            {QStringLiteral("output4UsedAs"),
             ::text(Msg::Output4UsedFor),
             {::text(Msg::Output4Reserve), ::text(Msg::Output4Clamp), ::text(Msg::Output4Ejector),
              ::text(Msg::Output4Alarm)},
             &r.output4UsedAs},
            {QStringLiteral("outputInitialState0"), ::text(Msg::Output1InitialState), states,
             &r.outputInitialState[0]},
            {QStringLiteral("outputInitialState1"), ::text(Msg::Output2InitialState), states,
             &r.outputInitialState[1]},
            {QStringLiteral("outputInitialState2"), ::text(Msg::AlarmInitialState), states,
             &r.outputInitialState[2]},
            {QStringLiteral("outputInitialState3"), ::text(Msg::Output4InitialState), states,
             &r.outputInitialState[3]},
            {QStringLiteral("outputInitialState4"),
             ::text(Msg::OutputNInitialState).arg(kSharedOutput + 1), states,
             &r.outputInitialState[kSharedOutput]},
    };
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(8);
    for (int k = 0; k < choices.size(); ++k) {
        const Choice &choice = choices.at(k);
        // Two choices per grid row, each a caption column and a control column: k = 0 goes to row
        // 0 columns 0 and 1, k = 1 to row 0 columns 2 and 3, and the seventh (k = 6) alone into
        // row 3.
        const int row = k / 2;
        const int column = (k % 2) * 2;
        grid->addWidget(RecordFields::caption(choice.label, 240, 24), row, column);
        grid->addWidget(m_fields.choice(choice.name, choice.items, choice.field, kChoiceWidth), row,
                        column + 1);
    }
    left->addLayout(grid);
    left->addStretch();

    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    columns->addLayout(right, 1);
    right->addWidget(groupHeading(QObject::tr("参数开关")));
    struct Option
    {
        const char *name;
        Msg::Entry label;
        int *field;
    };
    // Eleven switches of the output group, each a caption from the message catalogue and a field
    // of the edit copy.
    for (const Option &option : {
                 Option {"stopClampWhenStopped", Msg::StopClampingWhenStopped,
                         &r.stopClampWhenStopped},
                 Option {"cutEjectorWhenClamping", Msg::CutEjectorWhenClamping,
                         &r.cutEjectorWhenClamping},
                 Option {"noEjectorControlInProduct", Msg::NoEjectorControlInProduct,
                         &r.noEjectorControlInProduct},
                 Option {"ejectorPulseOnProductNg", Msg::EjectorPulseOnProductNg,
                         &r.ejectorPulseOnProductNg},
                 Option {"okNgOutputPulses", Msg::OkNgOutputPulses, &r.okNgOutputPulses},
                 Option {"cutClampAfterMouldOk", Msg::CutClampAfterMouldOk,
                         &r.cutClampAfterMouldOk},
                 Option {"cutEjectorAfterProductOk", Msg::CutEjectorAfterProductOk,
                         &r.cutEjectorAfterProductOk},
                 Option {"safetyDoorTriggersDetection", Msg::SafetyDoorTriggersDetection,
                         &r.safetyDoorTriggersDetection},
                 Option {"safetyDoorClearsAlarm", Msg::SafetyDoorClearsAlarm,
                         &r.safetyDoorClearsAlarm},
                 Option {"cutEjectorOnProductAlarm", Msg::CutEjectorOnProductAlarm,
                         &r.cutEjectorOnProductAlarm},
                 Option {"cutClampOnMouldAlarm", Msg::CutClampOnMouldAlarm,
                         &r.cutClampOnMouldAlarm},
         }) {
        right->addWidget(
                m_fields.option(QLatin1String(option.name), ::text(option.label), option.field));
    }
    right->addSpacing(20);
    right->addWidget(groupHeading(QObject::tr("参数调整")));
    right->addWidget(m_fields.option(QStringLiteral("separateDetectionSignals"),
                                     QObject::tr("检测信号分离"), &r.separateDetectionSignals));
    right->addWidget(m_fields.option(QStringLiteral("temperatureAlarmNoStop"),
                                     QObject::tr("温度检测报警不停机"), &r.temperatureAlarmNoStop));
    right->addStretch();

    // The machine type and the port in one row across the page.
    auto *machine = new QHBoxLayout;
    machine->setSpacing(20);
    page->addLayout(machine);
    machine->addWidget(RecordFields::caption(QObject::tr("系统功能"), 150));
    // Its item index is the machine type: 0 standard, then the values of SystemFunction that
    // showSystemFunction() compares with.
    m_systemFunction = m_fields.choice(QStringLiteral("detectionModeSetting"),
                                       {QObject::tr("  标准"), QObject::tr(" 双色机"),
                                        QObject::tr(" 转盘机"), QObject::tr("多次检测")},
                                       &r.detectionModeSetting);
    machine->addWidget(m_systemFunction);
    m_subMode = m_fields.choice(
            QStringLiteral("detectionSubMode"),
            {::text(Msg::LeftMould), ::text(Msg::RightMould), ::text(Msg::AllMoulds)},
            &r.detectionSubMode);
    machine->addWidget(m_subMode);
    // Makes one custom process button in the bottom row; the layout's addWidget() gives the
    // parentless button its parent. The button also goes into m_customButtons so that
    // showSystemFunction() can show or hide it with the machine type.
    auto customButton = [this, machine](const QString &text, const QString &name) {
        auto *button = new ColorButton(text);
        button->setObjectName(name);
        button->setStyleSheet(button->styleSheet()
                              + QStringLiteral("QPushButton{font-size: 24px;}"));
        button->setFixedSize(160, RecordFields::kRowHeight);
        machine->addWidget(button);
        m_customButtons << button;
        return button;
    };
    // These dialogs edit the process itself rather than the edit copy: each stores its change
    // after its own question, whatever becomes of the settings.
    connect(customButton(QObject::tr("IO设置"), QStringLiteral("pCButtonCustomDetect")),
            &QPushButton::clicked, this, [this] {
                (new IODialog(this->monitor(), CustomProcess::instance(), window()))->show();
            });
    connect(customButton(QObject::tr("IO名称"), QStringLiteral("pCButtonCustomIOName")),
            &QPushButton::clicked, this, [this] {
                (new CustomIONameDialog(this->monitor(), CustomProcess::instance(), window()))
                        ->show();
            });
    machine->addStretch();
    machine->addWidget(RecordFields::caption(QObject::tr("通讯端口"), 150));
    QStringList ports;
    for (int port = 1; port <= kSerialPorts; ++port)
        ports << QStringLiteral("  COM%1").arg(port);
    machine->addWidget(m_fields.choice(QStringLiteral("ioPort"), ports, &r.ioPort, kChoiceWidth));

    // Fires on any change of the index, the operator's or a load's; loadFromRecord() also calls
    // showSystemFunction() itself, for a load that leaves the index where it was and so emits
    // nothing.
    connect(m_systemFunction, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &InputOutputParamWidget::showSystemFunction);
}

void InputOutputParamWidget::loadFromRecord()
{
    m_fields.load();
    showSystemFunction(m_systemFunction->currentIndex());
}

void InputOutputParamWidget::storeToRecord()
{
    m_fields.store();
    SystemParameters &r = edit();
    // m_fields.store() writes output 5's choice first; the fill then copies it to every later
    // entry of outputInitialState, so one control sets outputs 5 onward: with entry 4 stored as 1,
    // entries 5 to the end all become 1, whatever they held.
    std::fill(r.outputInitialState.begin() + kSharedOutput + 1, r.outputInitialState.end(),
              r.outputInitialState[kSharedOutput]);
}

void InputOutputParamWidget::showSystemFunction(int function)
{
    // The argument is the combo index: 1 or 2 shows the mould side, 3 the custom buttons, and 0
    // hides both.
    m_subMode->setVisible(function == TwoColour || function == Turntable);
    for (ColorButton *button : qAsConst(m_customButtons))
        button->setVisible(function == MultipleDetections);
}
