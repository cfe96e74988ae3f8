#pragma once

#include <QLineEdit>
#include <QTime>

class _RollingTime;

// A date or time field of the pickers. A date field (kind 0) is read-only and filled from a
// calendar; touching a time field (kind 1) opens the time picker below it; kind 2 only shows.
class DateTimeField : public QLineEdit
{
    Q_OBJECT

public:
    enum Kind { DateField = 0, TimeField = 1, Display = 2 };

    explicit DateTimeField(int kind, QWidget *parent = nullptr);

    int kind() const { return m_kind; }
    // The time this field holds; not valid until one was picked or given.
    QTime time() const { return m_time; }
    // Empties the field and forgets its time.
    void clearValue();

    // The one time picker that is open, null when none.
    static _RollingTime *openPicker();
    static void closeOpenPicker();

public slots:
    void addTime(const QTime &time);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_kind;
    QTime m_time;
};
