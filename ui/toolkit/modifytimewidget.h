#pragma once

#include <QDate>
#include <QDateTime>
#include <QDialog>

class CalendarWidget;
class QPushButton;
class DateTimeField;

// The time dialog of the settings screen, 420 x 480: a date field and a time field over one
// calendar, "清空" and "确定" below. It only picks; setting the clock is its owner's.
class modifyTimeWidget : public QDialog
{
    Q_OBJECT

public:
    explicit modifyTimeWidget(QWidget *parent = nullptr);

    QDate chosenDate() const { return m_date; }
    CalendarWidget *calendar() const { return m_calendar; }
    DateTimeField *dateField() const { return m_dateField; }
    DateTimeField *timeField() const { return m_timeField; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *confirmButton() const { return m_confirm; }

signals:
    void sendModifyTime(const QDateTime &date);

public slots:
    void addDate(const QDate &date);
    void clearAll();
    void acceptDialog();

private:
    QDate m_date;
    CalendarWidget *m_calendar = nullptr;
    DateTimeField *m_dateField = nullptr;
    DateTimeField *m_timeField = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_confirm = nullptr;
};
