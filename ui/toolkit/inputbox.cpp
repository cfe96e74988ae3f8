/*
 * Checks an entered password and turns it into a login level. levelFor first tries the service
 * password, stored in the panel settings, optionally followed by an hourly suffix, and then the
 * operator password from the live system parameters. accept emits the level, clears the field and
 * stays open on a refusal, and closes on a grant. A plain stored service password that matches is
 * rewritten in protected form.
 */
#include "ui/toolkit/inputbox.h"

#include "base/clock.h"
#include "base/messagecatalogue.h"
#include "base/panelsettings.h"
#include "params/parametermanager.h"
#include "params/passwordhash.h"
#include "ui/toolkit/edit.h"
#include "ui/toolkit/okcancelbuttons.h"
#include "ui/toolkit/toolkitlook.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>

namespace {

const QString kServicePasswordKey = QStringLiteral("servicePassword");

bool writeServicePassword(const QString &code)
{
    QSettings settings(PanelSettings::filePath(), QSettings::IniFormat);
    settings.setValue(kServicePasswordKey, PasswordHash::protect(code));
    settings.sync();
    // Success is judged by the QSettings status after sync, so a failed write to the ini file
    // returns false.
    return settings.status() == QSettings::NoError;
}

bool isAdvancedPassword(const QString &entered, bool hourlyCode)
{
    const QString stored = PanelSettings::value(kServicePasswordKey, QString()).toString();
    // While no service password is stored, no entry reaches level 2.
    if (stored.isEmpty())
        return false;
    QString code = entered;
    if (hourlyCode) {
        // The suffix changes every hour, so a code seen once is of no use for long.
        const QString hour = Clock::now().toString(QStringLiteral("MMddhh"));
        if (!code.endsWith(hour))
            return false;
        // The six suffix characters are removed before comparing, so a four-digit code with
        // protection on is entered as ten characters.
        code.chop(hour.size());
    }
    if (!PasswordHash::matches(stored, code))
        return false;
    // A match against a stored value that is still plain rewrites it protected; a failed rewrite
    // is only logged and the entry is still accepted.
    if (!PasswordHash::isProtected(stored) && !writeServicePassword(code))
        qWarning("The service password could not be stored in its protected form");
    return true;
}

} // namespace

inputbox::inputbox(int fieldFlags, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("inputbox"));
    setFixedSize(750, 550);
    // Centres the dialog once, at construction; without a primary screen it keeps its default
    // position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    m_field = new Edit(fieldFlags, this);
    m_field->setGeometry(100, 230, 550, 60);
    m_field->setFont(ToolkitLook::font(18));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setPlaceholderText(QObject::tr("请输入密码"));
    m_field->setDirectDigits(true);

    // buttonY is (550 + 240) / 2 = 395; Cancel goes to x (750 - 30) / 2 - 135 = 225 and OK to (750
    // + 30) / 2 = 390.
    const int buttonY = (height() + 240) / 2;
    m_cancel = new cancelbtn(this);
    m_cancel->move((width() - 30) / 2 - 135, buttonY);
    m_ok = new okbtn(this);
    m_ok->move((width() + 30) / 2, buttonY);
    connect(m_cancel, &QPushButton::clicked, this, &inputbox::reject);
    connect(m_ok, &QPushButton::clicked, this, &inputbox::accept);
}

int inputbox::levelFor(const QString &entered)
{
    const SystemParameters &params = ParameterManager::instance().live();
    // The service password is tried first, so an entry matching both passwords gets level 2.
    if (isAdvancedPassword(entered, params.isPswUsed != 0))
        return 2;
    if (PasswordHash::matches(params.password, entered))
        return 1;
    return 0;
}

bool inputbox::setServicePassword(const QString &code)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    // Anything other than exactly four ASCII digits, such as "12a4" or "12345", is rejected
    // without writing.
    if (!fourDigits.match(code).hasMatch())
        return false;
    return writeServicePassword(code);
}

bool inputbox::hasServicePassword()
{
    return !PanelSettings::value(kServicePasswordKey, QString()).toString().isEmpty();
}

void inputbox::accept()
{
    m_loginLevel = levelFor(m_field->text());
    // Emitted before the branch, so a refused entry also emits 0.
    emit loginLevelChanged(m_loginLevel);
    if (m_loginLevel == 0) {
        m_resultCode = Refused;
        m_field->clear();
        m_field->setPlaceholderText(::text(Msg::WrongPassword));
        // Returning without QDialog::accept keeps the box open for another try.
        return;
    }
    m_resultCode = Granted;
    m_field->setPlaceholderText(::text(Msg::PasswordPrompt));
    QDialog::accept();
}

void inputbox::reject()
{
    // The field is cleared so the next opening starts empty.
    m_field->clear();
    QDialog::reject();
}

void inputbox::paintEvent(QPaintEvent *)
{
    ToolkitLook::paintBox(this, QObject::tr("输入框"));
    QPainter painter(this);
    painter.setPen(Qt::white);
    painter.setFont(ToolkitLook::font(15));
    painter.drawText(QPoint(100, 200), QObject::tr("请输入密码"));
}
