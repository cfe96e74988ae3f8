#pragma once

#include <QObject>

class QSocketNotifier;

// For fault soaks only: lets a soak make the GUI thread stand still, as a blocking call would,
// and see what the IO thread does meanwhile. Inert unless the environment variable
// MM_STALL_PIPE names a FIFO; each line written to it ("3000") holds the GUI thread for that
// many milliseconds (at most a minute).
class StallInjector : public QObject
{
    Q_OBJECT

public:
    explicit StallInjector(QObject *parent = nullptr);
    ~StallInjector() override;

private:
    void readLines();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_pending;
};
