/*
 * Builds the fixed 600 x 420 warning dialog, centred on the primary screen, with a red close
 * button in its top-right corner. paintEvent paints the title frame, the warning picture and the
 * stored message.
 */
#include "ui/toolkit/warnbox.h"

#include "ui/toolkit/toolkitlook.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

Warnbox::Warnbox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    ToolkitLook::ensureResources();
    setObjectName(QStringLiteral("Warnbox"));
    setFixedSize(600, 420);
    // With no primary screen, the box stays where Qt places it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setGeometry(540, 0, 60, 60);
    m_close->setIcon(QIcon(QStringLiteral(":/Close.png")));
    m_close->setIconSize(QSize(30, 30));
    m_close->setStyleSheet(QStringLiteral("QPushButton{background-color: #F24C3F;border: none;}"
                                          "QPushButton:pressed{background-color: #C23C32;}"));
    connect(m_close, &QPushButton::clicked, this, &Warnbox::acceptDialog);
}

void Warnbox::setMessage(const QString &message)
{
    m_message = message;
    update();
}

void Warnbox::acceptDialog()
{
    // The box is closed rather than accepted; for a QDialog, closing while shown ends exec as
    // Rejected.
    close();
}

void Warnbox::paintEvent(QPaintEvent *)
{
    ToolkitLook::paintBox(this, QObject::tr("警告提示"));
    QPainter painter(this);
    // The 60 x 54 sign is centred horizontally, just above the middle of the box.
    painter.drawPixmap(QRect(width() / 2 - 30, height() / 2 - 67, 60, 54),
                       QPixmap(QStringLiteral(":/Warn.png")));
    painter.setPen(Qt::white);
    painter.setFont(ToolkitLook::font(15));
    painter.drawText(QRect(100, 190, 400, 150), Qt::AlignCenter | Qt::TextWordWrap, m_message);
}
