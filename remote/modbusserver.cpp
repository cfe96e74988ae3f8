#include "remote/modbusserver.h"

#include "base/panelsettings.h"
#include "remote/modbuslistener.h"

ModbusServer::Options ModbusServer::Options::fromSettings()
{
    Options options;
    // Empty means every IPv4 and IPv6 address of the panel.
    const QString address =
            PanelSettings::value(QStringLiteral("modbusAddress"), QString()).toString();
    if (!address.isEmpty())
        options.address = QHostAddress(address);
    options.port = static_cast<quint16>(
            PanelSettings::value(QStringLiteral("modbusPort"), options.port).toUInt());
    options.maxConnections =
            PanelSettings::value(QStringLiteral("modbusMaxConnections"), options.maxConnections)
                    .toInt();
    return options;
}

ModbusServer::ModbusServer(const Options &options, QObject *parent) : QObject(parent)
{
    qRegisterMetaType<QList<int>>("QList<int>");
    qRegisterMetaType<QHostAddress>("QHostAddress");
    m_thread.setObjectName(QStringLiteral("modbus"));
    m_listener = new ModbusListener(m_tables, options.maxConnections);
    m_listener->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_listener, &QObject::deleteLater);
    // Passed on in the worker thread; each receiver chooses how it is called.
    connect(m_listener, &ModbusListener::sigWriteChange, this, &ModbusServer::sigWriteChange,
            Qt::DirectConnection);
    m_thread.start();
    QMetaObject::invokeMethod(m_listener, "listen", Qt::BlockingQueuedConnection,
                              Q_RETURN_ARG(quint16, m_port), Q_ARG(QHostAddress, options.address),
                              Q_ARG(quint16, options.port));
}

ModbusServer::~ModbusServer()
{
    m_thread.quit();
    m_thread.wait();
}

int ModbusServer::connectionCount() const
{
    return m_listener->connectionCount();
}
