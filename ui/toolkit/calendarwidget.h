#pragma once

#include <QCalendarWidget>
#include <QDate>

class QLabel;
class QToolButton;

// The month calendar of the pickers: a top bar with the chosen date between the month arrows,
// weeks from Sunday, all days drawn alike. Paging to another month keeps the day of the month,
// cut to the month's last day.
class CalendarWidget : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit CalendarWidget(QWidget *parent = nullptr);

    // The date the operator chose last.
    QDate chosenDate() const { return m_date; }
    QLabel *dateLabel() const { return m_dateLabel; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }

public slots:
    // A touched day, or the owner's stored date: selected, remembered and shown in the top bar.
    void setDate(const QDate &date);
    void setNextDate();

private:
    void choose(const QDate &date);

    QDate m_date;
    QLabel *m_dateLabel = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
};
