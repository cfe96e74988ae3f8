/*
 * Row of a label, two minus step buttons, an EditParam field and two plus step buttons, all
 * editing one int, m_value. Step buttons, keypad digits arriving through sig_keyPress, and
 * setValue(int) all change m_value and then go through CheckRange. CheckRange clamps the value,
 * rewrites the field and emits valueChanged. With a divisor above 1 the stored int is shown
 * divided: a divisor of 10 shows 125 as 12.5.
 */
#include "ui/toolkit/editbox.h"

#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/editparam.h"
#include "ui/toolkit/numberkeypad.h"
#include "ui/toolkit/toolkitlook.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>

EditBox::EditBox(const QString &label, int minimum, int maximum, QWidget *parent, int divisor,
                 const QString &unit)
    : QWidget(parent), m_minimum(minimum), m_maximum(maximum), m_divisor(qMax(1, divisor)),
      m_displayType(m_divisor > 1 ? 2 : 0)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(40, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_label = new QLabel(label, this);
    m_label->setFixedSize(120, 50);
    m_label->setAlignment(Qt::AlignCenter);
    setLabelColor(ToolkitLook::kHighlightYellow);

    auto makeStep = [this](const char *sign, int amount, void (EditBox::*slot)()) {
        // Button labels show the step in display units: amount 5 with divisor 10 gives "- 0.5" and
        // "+ 0.5".
        const QString step = QString::number(double(amount) / m_divisor, 'g');
        auto *button =
                new ColorButton(QStringLiteral("%1 %2").arg(QLatin1String(sign), step), this);
        button->setFixedSize(130, 50);
        button->setStepRepeat();
        // clicked keeps firing while the button is held, because setStepRepeat is on.
        connect(button, &QPushButton::clicked, this, slot);
        m_stepButtons << button;
        return button;
    };

    m_field = new EditParam(this, unit, this);
    m_field->setFixedSize(150, 50);
    m_field->setFont(ToolkitLook::pixelFont(27));
    m_field->intValidator()->setRange(qMin(minimum, maximum), qMax(minimum, maximum));
    connect(m_field, &Edit::sig_keyPress, this, &EditBox::keyBoardValue);
    connect(m_field, &Edit::focusOut, this, &EditBox::CheckRange);

    layout->addWidget(m_label);
    layout->addWidget(makeStep("-", 5, &EditBox::SubFive));
    layout->addWidget(makeStep("-", 1, &EditBox::SubOne));
    layout->addWidget(m_field);
    layout->addWidget(makeStep("+", 1, &EditBox::AddOne));
    layout->addWidget(makeStep("+", 5, &EditBox::AddFive));
}

void EditBox::setValue(int value)
{
    m_value = value;
    CheckRange();
}

// Rewrites the field from m_value without clamping and without emitting valueChanged.
void EditBox::setValue()
{
    m_field->setText(shown());
}

void EditBox::setText(const QString &label)
{
    m_label->setText(label);
}

void EditBox::setSampleShow()
{
    for (ColorButton *button : qAsConst(m_stepButtons))
        button->hide();
}

void EditBox::setLabelColor(const QColor &color)
{
    // A style sheet of its own, so that the style of a dialog around the box cannot restyle it.
    m_label->setStyleSheet(QStringLiteral("QLabel{color: %1;font-family: SimHei;font-size: 27px;}")
                                   .arg(color.name()));
}

void EditBox::keyBoardValue(int key)
{
    NumberKeyPad *pad = Edit::openNumberKeyPad();
    // While the pad's first key is pending, typing starts from 0. For example, 42 then key 7 gives
    // 7, key 3 then gives 73, and backspace gives 7 again. The arithmetic uses 64 bits, so ten
    // times a large value is clamped to the int range instead of wrapping.
    const qint64 base = (pad && pad->firstKey()) ? 0 : m_value;
    const qint64 typed = key == -1 ? base / 10 : base * 10 + key;
    m_value = int(qBound<qint64>(INT_MIN, typed, INT_MAX));
    CheckRange();
    if (pad)
        pad->clearFirstKey();
}

void EditBox::CheckRange()
{
    if (m_value < m_minimum) {
        // A value below the minimum becomes the minimum, except that 0 stays 0 when m_zeroAllowed
        // is set. With range 5 to 100, a 0 stays 0 only in that case.
        if (!(m_zeroAllowed && m_value == 0))
            m_value = m_minimum;
    } else if (m_value > m_maximum) {
        m_value = m_maximum;
    }
    m_field->setText(shown());
    // Emitted even when the value did not change.
    emit valueChanged(m_value);
}

void EditBox::step(int delta)
{
    // The sum is formed in 64 bits, so INT_MAX plus 5 is clamped instead of wrapping to a negative
    // number.
    m_value = int(qBound<qint64>(INT_MIN, qint64(m_value) + delta, INT_MAX));
    CheckRange();
}

QString EditBox::shown() const
{
    if (m_displayType == 2)
        return QString::number(double(m_value) / m_divisor, 'g', 6);
    return QString::number(m_value);
}
