#pragma once

#include <QStackedWidget>

class Screen;
class Session;

// The screens of the window, one shown at a time. The first screen added is the monitoring
// screen, the one the panel returns to. Opening another asks the session for its login level
// without waiting; the cycle flags of the shown screen are announced so that the cycle knows
// what it must not do meanwhile.
class ScreenStack : public QStackedWidget
{
    Q_OBJECT

public:
    explicit ScreenStack(Session &session, QWidget *parent = nullptr);

    // Adds a screen; the stack owns it.
    void addScreen(Screen *screen);
    // Menu commands open screens: signal of sender opens screen.
    template<typename Sender, typename Signal>
    void openOn(const Sender *sender, Signal signal, Screen *screen)
    {
        connect(sender, signal, this, [this, screen] { open(screen); });
    }

    Screen *current() const;
    Screen *home() const;

    // Shows screen once the login level it needs is there; refused logins leave the panel as
    // it is.
    void open(Screen *screen);
    void goHome();

public slots:
    // An alarm takes the panel to the monitoring screen, unless the shown screen keeps it.
    void yieldToAlarm();
    // The shown screen's cycle flags changed while it stayed on view.
    void refreshCycleFlags();

signals:
    // The combined CycleFlag of the shown screen changed.
    void sigCycleFlagsChanged(int flags);
    // A screen was refused for want of a login level.
    void sigRefused(Screen *screen);

private:
    void switchTo(Screen *screen);

    Session &m_session;
    int m_flags = 0;
};
