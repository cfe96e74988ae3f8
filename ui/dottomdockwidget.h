#pragma once

#include <QWidget>

class DottomDock_Describe;
class IoStatusWidget;
class QLabel;
class QPushButton;

// The status strip at the bottom of the main window: IO lamps, date and time with the cycle
// time, and the hidden resample and start/stop buttons the main menu stands in for.
class DottomDockWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DottomDockWidget(QWidget *parent = nullptr);

    IoStatusWidget *ioStatus() const { return m_io; }
    DottomDock_Describe *describe() const { return m_describe; }
    QLabel *infoLabel() const { return m_info; }
    QPushButton *reTrainButton() const { return m_reTrain; }
    QPushButton *startStopButton() const { return m_startStop; }

    void setCycleTime(int tenths);
    void setRunning(bool running);

public slots:
    void refresh();

signals:
    void sigReTrain();
    void sigStartStop();

private:
    IoStatusWidget *m_io;
    DottomDock_Describe *m_describe;
    QLabel *m_info;
    QPushButton *m_reTrain;
    QPushButton *m_startStop;
};
