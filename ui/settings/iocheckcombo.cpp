/*
 * Builds one row of the step dialog: the row number, an in-order box, a trigger selector, up to
 * kMaxOutputBoxes output boxes named from the process and an output kind selector. Each control
 * reports an operator's change as sigValueChange with its kind; the setters block signals. The
 * output boxes keep one box order with the clamp permit's last: usedPositions() and
 * setUsableBoxes() work in positions of that order, setInfo() and info() in output numbers read
 * from "myNO".
 */
#include "ui/settings/iocheckcombo.h"

#include "ui/toolkit/checkbox.h"
#include "ui/toolkit/combobox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>

namespace {

constexpr int kRowHeight = 50;
constexpr int kOutputBoxWidth = 150;

} // namespace

IOCheckComBO::IOCheckComBO(int row, const CustomProcess &process, QWidget *parent)
    : QWidget(parent), m_process(process), m_row(row)
{
    setProperty("myNO", row);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *number = new QLabel(QString::number(row + 1), this);
    number->setFixedWidth(30);
    number->setStyleSheet(QStringLiteral("QLabel{color: white;}"));
    layout->addWidget(number);

    m_inOrder = new CheckBox(QObject::tr("按顺序"), this);
    layout->addWidget(m_inOrder);
    connect(m_inOrder, &QCheckBox::toggled, this, [this] { emit sigValueChange(InOrderChange); });

    m_trigger = new ComboBox(this);
    m_trigger->setItemStyle(kRowHeight);
    m_trigger->setFixedSize(200, kRowHeight);
    layout->addWidget(m_trigger);
    connect(m_trigger, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { emit sigValueChange(TriggerChange); });

    // Stops at kMaxOutputBoxes boxes and skips any output named as the alarm: with the alarm at
    // index 2 of ten outputs, the boxes are outputs 1, 2 and 4 to 9, and output 10 gets none.
    for (int output = 0; output < CustomProcess::kSignals && m_outputs.size() < kMaxOutputBoxes;
         ++output) {
        const QString name = process.outputNameOf(output);
        if (name == process.alarmName())
            continue;
        auto *box = new QCheckBox(name, this);
        box->setProperty("myNO", output);
        box->setFixedWidth(kOutputBoxWidth);
        box->setStyleSheet(QStringLiteral("QCheckBox::enabled {color: #ffffff;}"
                                          "QCheckBox::disabled {color: #999999;}"
                                          "QCheckBox::indicator{width: 28px;height: 28px;}"));
        connect(box, &QCheckBox::toggled, this, [this] { emit sigValueChange(OutputsChange); });
        m_outputs << box;
        // Set only when the clamp output got a box within that limit; otherwise nothing is moved
        // below.
        if (output == CustomProcess::kClampOutput)
            m_clampBox = box;
    }
    // The clamp permit goes to the last step that drives outputs: its box closes the order.
    if (m_clampBox)
        m_outputs.move(m_outputs.indexOf(m_clampBox), m_outputs.size() - 1);
    for (QCheckBox *box : qAsConst(m_outputs))
        layout->addWidget(box);
    layout->addStretch();

    m_outputType = new ComboBox(this);
    m_outputType->setItemStyle(kRowHeight);
    m_outputType->setFixedSize(160, kRowHeight);
    const QStringList kinds {QObject::tr("不切"), QObject::tr("全切"), QObject::tr("切自身"),
                             QObject::tr("NG切")};
    for (int kind = 0; kind < kinds.size(); ++kind)
        m_outputType->addItem(kinds.at(kind), QVariant::fromValue(OutputType(kind)));
    layout->addWidget(m_outputType);
    connect(m_outputType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { emit sigValueChange(OutputTypeChange); });
}

void IOCheckComBO::setInfo(const DetectInfo &step)
{
    const QSignalBlocker inOrder(m_inOrder);
    m_inOrder->setChecked(step.isInOrder);
    selectTrigger(step.trigSignal);
    for (QCheckBox *box : qAsConst(m_outputs)) {
        const QSignalBlocker blocker(box);
        // An output with no box in this row is neither shown nor given back by info().
        box->setChecked(step.outputs.contains(box->property("myNO").toInt()));
    }
    const QSignalBlocker outputType(m_outputType);
    m_outputType->setCurrentIndex(m_outputType->findData(QVariant::fromValue(step.outputType)));
}

DetectInfo IOCheckComBO::info() const
{
    DetectInfo step;
    step.detectIndex = m_row;
    step.trigSignal = trigSignal();
    step.isInOrder = m_inOrder->isChecked();
    for (QCheckBox *box : m_outputs) {
        if (box->isChecked())
            step.outputs << box->property("myNO").toInt();
    }
    // The boxes are walked in box order, the clamp last, so the output numbers are sorted to come
    // out ascending.
    std::sort(step.outputs.begin(), step.outputs.end());
    step.outputType = m_outputType->currentData().value<OutputType>();
    return step;
}

void IOCheckComBO::setTriggersFrom(int firstInput)
{
    // Kept before clear() empties the selector; the blocker keeps both the clearing and the refill
    // from reporting.
    const int trigger = trigSignal();
    const QSignalBlocker blocker(m_trigger);
    m_trigger->clear();
    // Lists firstInput..kLastTrigger, a negative start counting as 0: a start of 3 offers inputs 3
    // to 7, less the safety door. A start above 7 leaves the list empty, and trigSignal() then
    // reads 0.
    for (int input = qMax(firstInput, 0); input <= kLastTrigger; ++input) {
        const QString name = m_process.inputNameOf(input);
        // The safety door has its own role in the cycle and arms no step.
        if (name != m_process.safetyDoorName())
            m_trigger->addItem(name, input);
    }
    selectTrigger(trigger);
}

int IOCheckComBO::trigSignal() const
{
    return m_trigger->currentData().toInt();
}

void IOCheckComBO::selectTrigger(int input)
{
    const QSignalBlocker blocker(m_trigger);
    // findData() gives -1 for an input not listed; qMax turns that into the first item.
    m_trigger->setCurrentIndex(qMax(m_trigger->findData(input), 0));
}

void IOCheckComBO::showOutputsFor(int detectCount)
{
    int others = 0;
    for (QCheckBox *box : qAsConst(m_outputs)) {
        // others++ runs only for boxes other than the clamp's, through the short-circuit, so a
        // count of 3 shows the clamp box and the first two others.
        const bool visible = box == m_clampBox || others++ < detectCount - 1;
        box->setVisible(visible);
        if (!visible) {
            const QSignalBlocker blocker(box);
            box->setChecked(false);
        }
    }
}

void IOCheckComBO::setUsableBoxes(int first, int last)
{
    // Disabled boxes keep their ticks; first 2 and last 4 enable positions 2, 3 and 4 only, and
    // first above last enables none.
    for (int position = 0; position < m_outputs.size(); ++position)
        m_outputs.at(position)->setEnabled(position >= first && position <= last);
}

QList<int> IOCheckComBO::usedPositions() const
{
    QList<int> positions;
    for (int position = 0; position < m_outputs.size(); ++position) {
        if (m_outputs.at(position)->isChecked())
            positions << position;
    }
    return positions;
}

void IOCheckComBO::reset()
{
    setInfo(DetectInfo {});
    setUsableBoxes(0, m_outputs.size() - 1);
}
