#pragma once

#include <QDate>
#include <QDateTime>
#include <QDialog>

class CalendarWidget;
class QPushButton;
class DateTimeField;

// The range dialog, 860 x 540: start and end date and time fields over two calendars, "清空"
// and "确定" below. A range whose start is not before its end is sent only after the operator
// agreed to use the last day instead.
class DateTimeWidget : public QDialog
{
    Q_OBJECT

public:
    explicit DateTimeWidget(QWidget *parent = nullptr);

    // Fills both sides from a stored range; an empty side stays empty.
    void setRange(const QDateTime &from, const QDateTime &to);

    // The range the last confirmation sent.
    QDateTime fromDateTime() const { return m_from; }
    QDateTime toDateTime() const { return m_to; }

    CalendarWidget *fromCalendar() const { return m_fromCalendar; }
    CalendarWidget *toCalendar() const { return m_toCalendar; }
    DateTimeField *fromDateField() const { return m_fromDateField; }
    DateTimeField *fromTimeField() const { return m_fromTimeField; }
    DateTimeField *toDateField() const { return m_toDateField; }
    DateTimeField *toTimeField() const { return m_toTimeField; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *closeButton() const { return m_close; }

    // The one range dialog that is open, null when none.
    static DateTimeWidget *openDialog();

signals:
    void sendDateTime(const QDateTime &from, const QDateTime &to);

public slots:
    void addFromDate(const QDate &date);
    void addToDate(const QDate &date);
    void clearAll();
    void setDateTime();
    void rejectDialog();
    void done(int result) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QDate m_fromDate;
    QDate m_toDate;
    QDateTime m_from;
    QDateTime m_to;
    CalendarWidget *m_fromCalendar = nullptr;
    CalendarWidget *m_toCalendar = nullptr;
    DateTimeField *m_fromDateField = nullptr;
    DateTimeField *m_fromTimeField = nullptr;
    DateTimeField *m_toDateField = nullptr;
    DateTimeField *m_toTimeField = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_close = nullptr;
};
