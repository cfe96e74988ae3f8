#pragma once

#include <QApplication>
#include <QElapsedTimer>

// The application object. Every touch restarts the idle timers of the main window, and the
// first touch on a dark screen only wakes it.
class MApplication : public QApplication
{
    Q_OBJECT

public:
    MApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    QElapsedTimer m_lastTouchLog;
};
