/*
 * Line edit used for dates and times; its kind decides the border and whether it is read-only. A
 * press on a time field opens a _RollingTime picker below it, seeded with the field's time or else
 * the clock's current time. The chosen time comes back through addTime. One file-wide guarded
 * pointer holds the open picker, so opening another one or calling closeOpenPicker first closes
 * the previous one.
 */
#include "ui/toolkit/datetimefield.h"

#include "base/clock.h"
#include "ui/toolkit/rollingtime.h"
#include "ui/toolkit/toolkitlook.h"

#include <QPointer>

namespace {

QPointer<_RollingTime> &picker()
{
    // A QPointer becomes null by itself once the picker is destroyed, so the checks below never
    // touch a deleted picker.
    static QPointer<_RollingTime> open;
    return open;
}

} // namespace

DateTimeField::DateTimeField(int kind, QWidget *parent) : QLineEdit(parent), m_kind(kind)
{
    setFont(ToolkitLook::font(10));
    setStyleSheet(QStringLiteral("QLineEdit{background-color: white;border-radius: 4px;"
                                 "border: %1;color: black;}")
                          .arg(kind == Display ? QStringLiteral("none")
                                               : QStringLiteral("1px solid rgba(0, 0, 0, 0.5)")));
    // A date field is read-only because its text comes only from outside, not from typing.
    if (kind == DateField)
        setReadOnly(true);
}

void DateTimeField::clearValue()
{
    clear();
    m_time = QTime();
}

_RollingTime *DateTimeField::openPicker()
{
    return picker();
}

void DateTimeField::closeOpenPicker()
{
    if (picker())
        picker()->close();
    // The pointer is reset even when no picker was open.
    picker() = nullptr;
}

void DateTimeField::addTime(const QTime &time)
{
    m_time = time;
    setText(time.toString(QStringLiteral("hh:mm:ss")));
}

void DateTimeField::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    // The base handler runs first, so a date or display field still gets its ordinary press
    // handling.
    if (m_kind != TimeField)
        return;
    closeOpenPicker();
    // m_time stays invalid until addTime runs, so the first picker opens at the current time.
    auto *timePicker = new _RollingTime(m_time.isValid() ? m_time : Clock::now().time(), this);
    // With WA_DeleteOnClose, the close() in closeOpenPicker also frees the picker.
    timePicker->setAttribute(Qt::WA_DeleteOnClose);
    // The picker is placed 10 pixels below the field's bottom edge, in global screen coordinates.
    timePicker->move(mapToGlobal(QPoint(0, height() + 10)));
    timePicker->setWindowModality(Qt::WindowModal);
    connect(timePicker, &_RollingTime::confirmOnClicked, this, &DateTimeField::addTime);
    picker() = timePicker;
    timePicker->show();
}
