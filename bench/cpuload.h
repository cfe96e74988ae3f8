#pragma once

#include <QtGlobal>
#include <atomic>
#include <thread>
#include <vector>

// Keeps the cores busy while a benchmark runs: each thread spins until the load goes away.
class CpuLoad
{
public:
    explicit CpuLoad(int threads)
    {
        for (int i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] {
                volatile quint64 sink = 0;
                while (!m_stop)
                    sink = sink + 1;
            });
        }
    }
    ~CpuLoad()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop {false};
    std::vector<std::thread> m_threads;
};
