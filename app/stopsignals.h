#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into an orderly end of the event loop, so that a service manager or
// a script stopping the monitor closes its databases instead of killing it mid-write. The
// signal handler only writes a byte to a pipe; the event loop does the rest.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // A stop was requested. Start-up asks after each step that may wait (a question ends at
    // once then), since the event loop it would end is not running yet.
    static bool requested();

private:
    QSocketNotifier *m_notifier = nullptr;
};
