/*
 * Supplies the shared fonts, registers the toolkit's Qt resources once, and paints the common dark
 * box frame.
 */
#include "ui/toolkit/toolkitlook.h"

#include <QPainter>
#include <QWidget>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped in this file-level helper.
static void registerToolkitResources()
{
    Q_INIT_RESOURCE(toolkit);
}

namespace ToolkitLook {

QFont font(int pointSize)
{
    return QFont(QStringLiteral("SimHei"), pointSize);
}

QFont pixelFont(int pixelSize)
{
    QFont face(QStringLiteral("SimHei"));
    face.setPixelSize(pixelSize);
    return face;
}

void ensureResources()
{
    // A function-local static runs the registration only on the first call, and C++ makes that
    // initialisation thread-safe.
    static const bool registered = (registerToolkitResources(), true);
    Q_UNUSED(registered)
}

void paintBox(QWidget *box, const QString &title)
{
    QPainter painter(box);
    painter.fillRect(box->rect(), kDarkBody);
    painter.fillRect(QRect(0, 0, box->width(), 60), kDarkPanel);
    painter.setPen(Qt::white);
    painter.setFont(font(15));
    painter.drawText(QRect(15, 15, box->width() - 30, 30), Qt::AlignLeft | Qt::AlignVCenter, title);
}

} // namespace ToolkitLook
