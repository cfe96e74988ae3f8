/*
 * Runs a libmodbus TCP server on a loopback port picked by the system, served from a thread of its
 * own. The constructor binds and listens, reads back the port and starts serve(). serve() watches
 * the listening socket and every accepted client with select(), and answers each readable client
 * through one shared context and register mapping. The destructor sets m_stop, joins the thread
 * and closes the listening socket; the thread sees the flag within one 50 ms select timeout.
 */
#include "referenceserver.h"

#include <arpa/inet.h>
#include <modbus.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

ReferenceServer::ReferenceServer()
{
    // Port 0 is not offered by modbus_tcp_listen, so bind the socket here the way it does.
    m_listenSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(m_listenSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address has port 0, so the system picks a free port; getsockname below reads back which
    // one, and port() reports it to the clients.
    if (::bind(m_listenSocket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listenSocket, 64) != 0)
        throw std::runtime_error("reference server cannot listen");
    socklen_t length = sizeof address;
    ::getsockname(m_listenSocket, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

ReferenceServer::~ReferenceServer()
{
    m_stop = true;
    m_thread.join();
    ::close(m_listenSocket);
}

void ReferenceServer::serve()
{
    // The context only frames and parses requests: modbus_set_socket below points it at whichever
    // client is readable, so one context and one mapping serve every connection in turn.
    modbus_t *context = modbus_new_tcp("127.0.0.1", m_port);
    modbus_mapping_t *mapping = modbus_mapping_new(0, 0, 500, 0);
    std::vector<int> clients;
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    while (!m_stop) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_listenSocket, &readable);
        int highest = m_listenSocket;
        for (int client : clients) {
            FD_SET(client, &readable);
            highest = std::max(highest, client);
        }
        timeval timeout {0, 50000};
        // The readable set is rebuilt on each pass because select() overwrites it. A timeout (0)
        // or an error (-1) just loops back to check m_stop.
        if (::select(highest + 1, &readable, nullptr, nullptr, &timeout) <= 0)
            continue;
        if (FD_ISSET(m_listenSocket, &readable)) {
            const int client = ::accept(m_listenSocket, nullptr, nullptr);
            if (client >= 0)
                clients.push_back(client);
        }
        for (auto it = clients.begin(); it != clients.end();) {
            if (!FD_ISSET(*it, &readable)) {
                ++it;
                continue;
            }
            modbus_set_socket(context, *it);
            const int received = modbus_receive(context, query);
            // -1 from modbus_receive drops the client after closing its socket; any other
            // non-positive result keeps it for the next pass.
            if (received > 0) {
                modbus_reply(context, query, received, mapping);
                ++it;
            } else if (received == -1) {
                ::close(*it);
                it = clients.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Clients still connected at stop are closed here, before the mapping and context are freed.
    for (int client : clients)
        ::close(client);
    modbus_mapping_free(mapping);
    modbus_free(context);
}
