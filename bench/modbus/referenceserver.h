#pragma once

#include <atomic>
#include <thread>

// The reference the Modbus server is measured against: a libmodbus TCP server with a mapping
// of 500 holding registers, serving every connection from one thread with select().
class ReferenceServer
{
public:
    ReferenceServer();
    ~ReferenceServer();

    int port() const { return m_port; }

private:
    void serve();

    int m_listenSocket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};
