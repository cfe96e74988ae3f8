#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

struct SystemParameters;

// Who is at the panel and what they may do: the login level (0 nobody, 1 operator, 2 advanced),
// the passwords that grant it, the automatic logout, and the login rule of the commands. It
// lives beside the parameters because the passwords and the rule are stored there; the cycle,
// the operation record and the login box use it, and none of them keeps a level of its own.
class Session : public QObject
{
    Q_OBJECT

public:
    enum Level { LoggedOut = 0, OperatorLevel = 1, AdvancedLevel = 2 };

    using Answer = std::function<void(bool granted)>;
    // Shows the login box without waiting and calls done once it closes: granted after a
    // password that gave a level (the box stays open on a wrong one), not granted on Cancel.
    using LoginPrompt = std::function<void(Answer done)>;

    // parameters is the live record: the rule follows its password settings as they change.
    explicit Session(const SystemParameters &parameters, QObject *parent = nullptr);

    int level() const { return m_level; }
    void setLevel(int level);
    void logOut() { setLevel(LoggedOut); }

    // The level an entry grants now: 2 for the advanced password (the service password,
    // followed by the current "MMddhh" while password protection is on), 1 for the operator
    // password, otherwise 0. Compared hash to hash; the entry is never kept.
    int levelFor(const QString &entered) const;
    // Takes the level an entry grants, if any; true when it granted one.
    bool logIn(const QString &entered);

    // The service password is kept in "panel.ini" in its protected form only and has no value
    // until one is set: a four-digit number.
    static bool setServicePassword(const QString &code);
    static bool hasServicePassword();

    // The screens' login box; without one (a monitor without a panel) nobody can log in.
    void setLoginPrompt(LoginPrompt prompt) { m_prompt = std::move(prompt); }
    // The login rule of the commands: without password protection a command runs as an
    // advanced user; otherwise a logged-in user may, and anybody else gets the login box (always
    // when forcePassword). answer may run before this returns, when no box is needed; it is
    // dropped once context is gone.
    void requestLogin(bool forcePassword, QObject *context, Answer answer);

    // A touch on the panel: the automatic logout counts from here.
    void touched();

signals:
    void levelChanged(int level);

private:
    const SystemParameters &m_parameters;
    LoginPrompt m_prompt;
    QTimer *m_logoutTimer;
    int m_level = LoggedOut;
};
