/*
 * Decides who is logged in at the panel and with which level. The advanced level comes from the
 * service password, kept hashed in the panel settings; the operator level comes from the live
 * record's password. requestLogin() grants at once when protection is off or someone is logged in,
 * and otherwise opens the login prompt. A single-shot timer logs out autoLogoutSeconds after the
 * last touch.
 */
#include "params/session.h"

#include "base/clock.h"
#include "base/panelsettings.h"
#include "params/passwordhash.h"
#include "params/systemparameters.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSettings>

namespace {

const QString kServicePasswordKey = QStringLiteral("servicePassword");

// Always stores a freshly salted protected form. Success is the QSettings status after sync(), so
// a write that could not reach the file reports false.
bool writeServicePassword(const QString &code)
{
    QSettings settings(PanelSettings::filePath(), QSettings::IniFormat);
    settings.setValue(kServicePasswordKey, PasswordHash::protect(code));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool isAdvancedPassword(const QString &entered, bool hourlyCode)
{
    const QString stored = PanelSettings::value(kServicePasswordKey, QString()).toString();
    if (stored.isEmpty())
        return false;
    QString code = entered;
    // The last six characters must equal the clock's current month, day and hour as "MMddhh"; they
    // are cut off and only the rest is checked against the stored hash.
    if (hourlyCode) {
        // The suffix changes every hour, so a code seen once is of no use for long.
        const QString hour = Clock::now().toString(QStringLiteral("MMddhh"));
        if (!code.endsWith(hour))
            return false;
        code.chop(hour.size());
    }
    if (!PasswordHash::matches(stored, code))
        return false;
    // A clear-text stored value that has just matched is rewritten in protected form; a failed
    // rewrite still grants the level.
    if (!PasswordHash::isProtected(stored) && !writeServicePassword(code))
        qWarning("The service password could not be stored in its protected form");
    return true;
}

} // namespace

Session::Session(const SystemParameters &parameters, QObject *parent)
    : QObject(parent), m_parameters(parameters), m_logoutTimer(new QTimer(this))
{
    // Single use: only the next touch starts it again.
    m_logoutTimer->setSingleShot(true);
    m_logoutTimer->setObjectName(QStringLiteral("logoutTimer"));
    connect(m_logoutTimer, &QTimer::timeout, this, &Session::logOut);
}

void Session::setLevel(int level)
{
    if (level == m_level)
        return;
    m_level = level;
    emit levelChanged(level);
}

int Session::levelFor(const QString &entered) const
{
    // The advanced check comes first, so an entry matching both passwords gets level 2; the hourly
    // suffix applies only while isPswUsed is non-zero.
    if (isAdvancedPassword(entered, m_parameters.isPswUsed != 0))
        return AdvancedLevel;
    if (PasswordHash::matches(m_parameters.password, entered))
        return OperatorLevel;
    return LoggedOut;
}

bool Session::logIn(const QString &entered)
{
    const int granted = levelFor(entered);
    if (granted == LoggedOut)
        return false;
    setLevel(granted);
    return true;
}

bool Session::setServicePassword(const QString &code)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(code).hasMatch())
        return false;
    return writeServicePassword(code);
}

bool Session::hasServicePassword()
{
    return !PanelSettings::value(kServicePasswordKey, QString()).toString().isEmpty();
}

void Session::requestLogin(bool forcePassword, QObject *context, Answer answer)
{
    if (!forcePassword) {
        if (m_parameters.isPswUsed == 0) {
            setLevel(AdvancedLevel);
            answer(true);
            return;
        }
        if (m_level > LoggedOut) {
            answer(true);
            return;
        }
    }
    // Without a prompt the answer is false, given before this returns.
    if (!m_prompt) {
        answer(false);
        return;
    }
    // The QPointer becomes null when context is destroyed, so a box closing after that calls
    // nothing.
    QPointer<QObject> guard(context);
    m_prompt([guard, answer](bool granted) {
        if (guard)
            answer(granted);
    });
}

void Session::touched()
{
    // Restarting the single-shot timer moves the logout to autoLogoutSeconds after this touch; 60
    // gives 60000 ms.
    if (m_parameters.autoLogoutSeconds > 0)
        m_logoutTimer->start(m_parameters.autoLogoutSeconds * 1000);
}
