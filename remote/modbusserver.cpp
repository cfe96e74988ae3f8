/*
 * Reads the server's options from the panel settings and runs the listener in a worker thread of
 * its own. The constructor moves the listener into that thread, starts it and waits there for the
 * listening port; calls from other threads reach the listener either through atomics or as
 * blocking queued calls, so each returns only once the worker thread has acted. The thread is
 * stopped and waited for on destruction, which also disposes of the listener.
 */
#include "remote/modbusserver.h"

#include "base/panelsettings.h"
#include "remote/modbuslistener.h"

#include <QRegularExpression>
#include <limits>

namespace {

// The entries of a list separated by spaces or commas.
QStringList listEntries(const QString &list)
{
    // Runs of spaces and commas split alike: "1, 0,,255" gives 1, 0 and 255.
    return list.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
}

// The unit identifiers of a list such as "1 0 255" or "1, 0, 255"; empty when the list is
// empty or an entry is not a unit identifier.
QVector<quint8> parseUnitIds(const QString &list)
{
    QVector<quint8> ids;
    for (const QString &entry : listEntries(list)) {
        bool ok = false;
        // Negative or non-numeric entries fail here; one bad entry empties the whole result, so
        // the defaults are kept.
        const uint id = entry.toUInt(&ok);
        if (!ok || id > 255)
            return {};
        ids << static_cast<quint8>(id);
    }
    return ids;
}

// The addresses of a list such as "192.168.1.20 fd00::20"; entries that are no address are
// logged and left out.
QList<QHostAddress> parseAddresses(const QStringList &entries)
{
    QList<QHostAddress> addresses;
    QStringList unusable;
    for (const QString &entry : entries) {
        const QHostAddress address(entry);
        if (address.isNull())
            unusable << entry;
        else
            addresses << address;
    }
    // With entries but none usable, the list set is empty and every client's writes are refused.
    if (!unusable.isEmpty())
        qWarning("panel.ini: modbusWriteClients \"%s\" is not a list of IPv4 or IPv6 addresses; "
                 "writes are taken only from the %d usable ones",
                 qUtf8Printable(entries.join(QLatin1Char(' '))),
                 static_cast<int>(addresses.size()));
    return addresses;
}

} // namespace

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

    // An unquoted comma makes the ini reader return a list of strings rather than one string.
    const QString unitList =
            PanelSettings::value(QStringLiteral("modbusUnitIds"), QStringLiteral("1 0 255"))
                    .toStringList()
                    .join(QLatin1Char(' '));
    const QVector<quint8> unitIds = parseUnitIds(unitList);
    if (unitIds.isEmpty())
        qWarning("panel.ini: modbusUnitIds \"%s\" is not a list of unit identifiers 0-255; "
                 "answering the default units",
                 qUtf8Printable(unitList));
    else
        options.unitIds = unitIds;

    const QStringList writers =
            listEntries(PanelSettings::value(QStringLiteral("modbusWriteClients"), QString())
                                .toStringList()
                                .join(QLatin1Char(' ')));
    // No entries leaves writeClients unset, which lets every client write.
    if (!writers.isEmpty())
        options.writeClients = parseAddresses(writers);

    bool ok = false;
    const int idleSeconds =
            PanelSettings::value(QStringLiteral("modbusIdleTimeout"), options.idleTimeoutSeconds)
                    .toString()
                    .toInt(&ok);
    // The bound keeps the listener's seconds-to-milliseconds product within int; 0 turns the idle
    // timer off.
    if (ok && idleSeconds >= 0 && idleSeconds <= std::numeric_limits<int>::max() / 1000)
        options.idleTimeoutSeconds = idleSeconds;
    else
        qWarning("panel.ini: modbusIdleTimeout is not a number of seconds; using %d",
                 options.idleTimeoutSeconds);
    return options;
}

ModbusServer::ModbusServer(const Options &options, QObject *parent) : QObject(parent)
{
    // Both types cross threads in queued calls and signals.
    qRegisterMetaType<QList<int>>("QList<int>");
    qRegisterMetaType<QHostAddress>();
    m_thread.setObjectName(QStringLiteral("modbus"));
    m_listener = new ModbusListener(m_tables, options);
    // Moved before the thread starts, and deleted later within that thread once it finishes.
    m_listener->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_listener, &QObject::deleteLater);
    // Passed on in the worker thread; each receiver chooses how it is called.
    connect(m_listener, &ModbusListener::sigWriteChange, this, &ModbusServer::sigWriteChange,
            Qt::DirectConnection);
    m_thread.start();
    // Blocks until listen has run in the started thread, so m_port is set, 0 on failure, when the
    // constructor returns.
    QMetaObject::invokeMethod(m_listener, "listen", Qt::BlockingQueuedConnection,
                              Q_RETURN_ARG(quint16, m_port), Q_ARG(QHostAddress, options.address),
                              Q_ARG(quint16, options.port));
}

ModbusServer::~ModbusServer()
{
    // Stopping the thread also triggers the listener's deletion through finished.
    m_thread.quit();
    m_thread.wait();
}

int ModbusServer::connectionCount() const
{
    return m_listener->connectionCount();
}

void ModbusServer::attachWriteHandler()
{
    m_listener->attachWriteHandler();
}

bool ModbusServer::claimWrite(quint64 ticket)
{
    // Ticket 0 stands for no held write, so there is nothing to claim.
    if (ticket == 0)
        return true;
    ModbusListener *listener = m_listener;
    bool held = false;
    // Runs in the worker thread and waits for the result; calling this from that thread would
    // deadlock.
    QMetaObject::invokeMethod(
            listener, [=] { return listener->claimWrite(ticket); }, Qt::BlockingQueuedConnection,
            &held);
    return held;
}

void ModbusServer::completeWrite(quint64 ticket, quint8 exceptionCode)
{
    // Ticket 0 is already answered or was never held.
    if (ticket == 0)
        return;
    ModbusListener *listener = m_listener;
    // Waits, so the answer has been passed to the socket before the caller goes on.
    QMetaObject::invokeMethod(
            listener, [=] { listener->completeWrite(ticket, exceptionCode); },
            Qt::BlockingQueuedConnection);
}
