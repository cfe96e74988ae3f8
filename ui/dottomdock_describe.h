#pragma once

#include <QWidget>

class QLabel;

// Date, time and the last cycle time, repainted by the periodic refresh.
class DottomDock_Describe_part1 : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 60;

    explicit DottomDock_Describe_part1(QWidget *parent = nullptr);

    // Tenths of a second, as the cycle measures it.
    void setCycleTime(int tenths) { m_cycleTime = tenths; }
    int cycleTime() const { return m_cycleTime; }
    QString dateTimeText() const;
    QString cycleText() const;

public slots:
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_cycleTime = 0;
    QString m_shownDateTime;
};

// The description area of the bottom dock.
class DottomDock_Describe : public QWidget
{
    Q_OBJECT

public:
    explicit DottomDock_Describe(QWidget *parent = nullptr);

    DottomDock_Describe_part1 *part1() const { return m_part1; }

private:
    DottomDock_Describe_part1 *m_part1;
};
