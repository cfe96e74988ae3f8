/*
 * Declares the time picker dialog. It exposes its three columns and two buttons, and reports the
 * confirmed time through confirmOnClicked, which the addDayTime slot emits.
 */
#pragma once

#include <QDialog>
#include <QTime>

class QPushButton;
class RollingBoxY;

// The time picker: rolling columns for hours, minutes and seconds over "确定" and "取消".
class _RollingTime : public QDialog
{
    Q_OBJECT

public:
    explicit _RollingTime(const QTime &start, QWidget *parent = nullptr);

    QTime time() const;
    RollingBoxY *hours() const { return m_hours; }
    RollingBoxY *minutes() const { return m_minutes; }
    RollingBoxY *seconds() const { return m_seconds; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    // Emitted only by addDayTime, just before the dialog is accepted.
    void confirmOnClicked(const QTime &time);

public slots:
    void addDayTime();

private:
    RollingBoxY *m_hours = nullptr;
    RollingBoxY *m_minutes = nullptr;
    RollingBoxY *m_seconds = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};
