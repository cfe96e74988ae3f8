#pragma once

#include <QApplication>
#include <QElapsedTimer>

// The application object: it logs touches, at most once a second. The main window follows
// every touch through its application event filter (idle timers, waking a dark screen).
class MApplication : public QApplication
{
    Q_OBJECT

public:
    MApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    QElapsedTimer m_lastTouchLog;
};
