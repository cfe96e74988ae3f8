/*
 * A frameless password dialog centred on the primary screen. The Session turns the typed text into
 * a level. accept applies any positive level to the session, reports the level through
 * loginLevelChanged and closes. A zero level instead clears the field and keeps the box open with
 * a wrong-password hint. Cancel clears the field and closes.
 */
#include "ui/loginbox.h"

#include "base/messagecatalogue.h"
#include "params/session.h"
#include "ui/toolkit/edit.h"
#include "ui/toolkit/okcancelbuttons.h"
#include "ui/toolkit/toolkitlook.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

LoginBox::LoginBox(Session &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_session(session)
{
    setObjectName(QStringLiteral("loginBox"));
    setFixedSize(750, 550);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    m_field = new Edit(Edit::Numeric, this);
    m_field->setGeometry(100, 230, 550, 60);
    m_field->setFont(ToolkitLook::font(18));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setPlaceholderText(QObject::tr("请输入密码"));
    m_field->setDirectDigits(true);

    // The buttons sit 120 pixels below the vertical middle: (550+240)/2 = 395. Cancel is placed at
    // x = 720/2-135 = 225 and OK at x = 780/2 = 390.
    const int buttonY = (height() + 240) / 2;
    m_cancel = new CancelButton(this);
    m_cancel->move((width() - 30) / 2 - 135, buttonY);
    m_ok = new OkButton(this);
    m_ok->move((width() + 30) / 2, buttonY);
    connect(m_cancel, &QPushButton::clicked, this, &LoginBox::reject);
    connect(m_ok, &QPushButton::clicked, this, &LoginBox::accept);
}

void LoginBox::accept()
{
    // Session::levelFor decides the level, and 0 means refused. Only a positive level is written
    // to the session.
    m_loginLevel = m_session.levelFor(m_field->text());
    if (m_loginLevel > 0)
        m_session.setLevel(m_loginLevel);
    // This is emitted for refused entries too, with 0, before the box decides whether to close.
    emit loginLevelChanged(m_loginLevel);
    if (m_loginLevel == 0) {
        m_resultCode = Refused;
        m_field->clear();
        m_field->setPlaceholderText(::text(Msg::WrongPassword));
        return;
    }
    m_resultCode = Granted;
    // Restores the normal prompt that a refusal may have replaced, so the next opening doesn't
    // show the wrong-password hint.
    m_field->setPlaceholderText(::text(Msg::PasswordPrompt));
    QDialog::accept();
}

void LoginBox::reject()
{
    // Clearing on cancel keeps the typed text out of the field the next time the box opens.
    m_field->clear();
    QDialog::reject();
}

void LoginBox::paintEvent(QPaintEvent *)
{
    ToolkitLook::paintBox(this, QObject::tr("输入框"));
    QPainter painter(this);
    painter.setPen(Qt::white);
    painter.setFont(ToolkitLook::font(15));
    painter.drawText(QPoint(100, 200), QObject::tr("请输入密码"));
}
