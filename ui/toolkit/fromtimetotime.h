#pragma once

#include <QDateTime>
#include <QWidget>

class DateTimeField;

// The compact search period of the statistics and chart screens: start and end shown as
// "yyyy-MM-dd hh:mm:ss"; touching it opens the range dialog below it.
class FromTimeToTime : public QWidget
{
    Q_OBJECT

public:
    explicit FromTimeToTime(QWidget *parent = nullptr);

    void setFromDateTime(const QDateTime &dateTime);
    void setToDateTime(const QDateTime &dateTime);
    // Empty until set or picked.
    QDateTime fromDateTime() const { return m_from; }
    QDateTime toDateTime() const { return m_to; }

    DateTimeField *fromField() const { return m_fromField; }
    DateTimeField *toField() const { return m_toField; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QDateTime m_from;
    QDateTime m_to;
    DateTimeField *m_fromField = nullptr;
    DateTimeField *m_toField = nullptr;
};
