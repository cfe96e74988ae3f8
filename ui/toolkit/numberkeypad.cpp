/*
 * Shows a frameless keypad that stays on top and forwards its keys to one Edit, held through a
 * QPointer so it reads as null once that Edit is destroyed. Digits go to the target's insertKey
 * with m_firstKey as the replace flag, which drops to false after the first digit. Backspace
 * passes the flag to eraseKey by reference, and confirm drops the current Edit's focus and closes
 * the pad.
 */
#include "ui/toolkit/numberkeypad.h"

#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/edit.h"

#include <QButtonGroup>
#include <QPainter>

namespace {

// Keys are 100 x 70 on a pitch of 106 x 76 from (5, 5), four to a row.
QRect keyRect(int index)
{
    // Index 10 lands in column 2, row 2, at (5 + 2 * 106, 5 + 2 * 76) = (217, 157); index 11 lands
    // at (323, 157).
    return QRect(5 + (index % 4) * 106, 5 + (index / 4) * 76, 100, 70);
}

} // namespace

NumberKeyPad::NumberKeyPad(Edit *target)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint),
      m_target(target)
{
    setObjectName(QStringLiteral("NumberKeyPad"));
    setFixedSize(427, 230);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto makeKey = [this](const QString &text, int index) {
        auto *key = new ColorButton(text, this);
        key->setFocusPolicy(Qt::NoFocus);
        key->setGeometry(keyRect(index));
        return key;
    };

    m_digits = new QButtonGroup(this);
    // Button ids equal the digits, and 0 sits at index 9, so it lands at (111, 157) under the 5.
    const int digitOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
    for (int index = 0; index < 10; ++index) {
        const int digit = digitOrder[index];
        m_digits->addButton(makeKey(QString::number(digit), index), digit);
    }
    connect(m_digits, &QButtonGroup::idClicked, this, &NumberKeyPad::setContent);
    connect(makeKey(QObject::tr("退格"), 10), &QPushButton::clicked, this,
            &NumberKeyPad::eraseContent);
    connect(makeKey(QObject::tr("确定"), 11), &QPushButton::clicked, this,
            &NumberKeyPad::HideUpdate);
}

void NumberKeyPad::setContent(int id)
{
    if (!m_target)
        return;
    m_target->insertKey(m_digits->button(id)->text(), m_firstKey);
    m_firstKey = false;
}

void NumberKeyPad::eraseContent()
{
    if (m_target)
        m_target->eraseKey(m_firstKey);
}

void NumberKeyPad::eraseAll()
{
    if (!m_target)
        return;
    m_target->clear();
    m_target->setCursorPosition(0);
    m_firstKey = true;
}

void NumberKeyPad::HideUpdate()
{
    // Only the Edit that currently has the focus loses it; the pad closes only if it is shown.
    if (Edit *edit = Edit::current(); edit && edit->hasFocus())
        edit->clearFocus();
    if (isVisible())
        close();
}

void NumberKeyPad::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(0x19, 0x15, 0x32));
    painter.setBrush(QColor(255, 251, 240, 200));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
