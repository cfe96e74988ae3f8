#include "app/mapplication.h"

#include <QDebug>

namespace {
// A touch on the panel can deliver a press to several objects; one log line a second is enough.
constexpr qint64 kTouchLogIntervalMs = 1000;
} // namespace

MApplication::MApplication(int &argc, char **argv) : QApplication(argc, argv) { }

bool MApplication::notify(QObject *receiver, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QApplication::notify(receiver, event);

    if (!m_lastTouchLog.isValid() || m_lastTouchLog.elapsed() > kTouchLogIntervalMs) {
        qInfo().noquote() << "MApplication::notify touch once!" << receiver->objectName() << event;
        m_lastTouchLog.start();
    }
    return QApplication::notify(receiver, event);
}
