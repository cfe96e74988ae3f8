#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <atomic>
#include <functional>
#include <thread>

// What the fake camera libraries share: the log of the calls that change a device, which the
// tests read, and the library's own thread that delivers frames while the stream runs.
class FakeLibrary
{
public:
    QStringList calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }
    void clearCalls()
    {
        QMutexLocker locker(&m_mutex);
        m_calls.clear();
    }

protected:
    // A fake stops the frames in its own destructor, while what they call still exists.
    ~FakeLibrary() = default;

    void log(const QString &call)
    {
        QMutexLocker locker(&m_mutex);
        m_calls << call;
    }

    // Calls deliver(n) for frames n = 1, 2, ... every 2 ms on a thread of the library's, until
    // stopFrames() or until deliver answers false. Nothing when frames already run.
    void startFrames(std::function<bool(quint32)> deliver)
    {
        if (m_running)
            return;
        m_running = true;
        m_frameThread = std::thread([this, deliver = std::move(deliver)] {
            for (quint32 n = 1; m_running && deliver(n); ++n)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    }
    void stopFrames()
    {
        m_running = false;
        if (m_frameThread.joinable() && m_frameThread.get_id() != std::this_thread::get_id())
            m_frameThread.join();
    }
    bool framesRunning() const { return m_running; }

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
    std::thread m_frameThread;
    std::atomic<bool> m_running {false};
};
