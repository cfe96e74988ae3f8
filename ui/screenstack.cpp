/*
 * Shows one Screen at a time, with widget 0 as home. open asks the session for a login without
 * waiting and checks the level when the answer comes. switchTo calls leave on the old screen and
 * enter on the new one, and the cycle flags are announced only when they differ from the last
 * ones.
 */
#include "ui/screenstack.h"

#include "params/session.h"
#include "ui/screen.h"

#include <QPointer>

ScreenStack::ScreenStack(Session &session, QWidget *parent)
    : QStackedWidget(parent), m_session(session)
{ }

void ScreenStack::addScreen(Screen *screen)
{
    addWidget(screen);
    connect(screen, &Screen::sigDone, this, &ScreenStack::goHome);
}

Screen *ScreenStack::current() const
{
    return static_cast<Screen *>(currentWidget());
}

Screen *ScreenStack::home() const
{
    return static_cast<Screen *>(widget(0));
}

void ScreenStack::open(Screen *screen)
{
    if (screen == current())
        return;
    if (screen->requiredLevel() == Session::LoggedOut) {
        switchTo(screen);
        return;
    }
    // The login answer may come after the screen is deleted. The guarded pointer is then null and
    // nothing happens.
    QPointer<Screen> wanted(screen);
    m_session.requestLogin(false, this, [this, wanted](bool granted) {
        if (!wanted)
            return;
        // The level is checked again because a granted login can still be too low. For example, an
        // operator login for a level-2 screen emits sigRefused.
        if (granted && m_session.level() >= wanted->requiredLevel())
            switchTo(wanted);
        else
            emit sigRefused(wanted);
    });
}

void ScreenStack::goHome()
{
    if (home())
        switchTo(home());
}

void ScreenStack::yieldToAlarm()
{
    if (current() && current() != home() && current()->yieldsToAlarm())
        goHome();
}

void ScreenStack::switchTo(Screen *screen)
{
    if (screen == current())
        return;
    if (Screen *shown = current())
        shown->leave();
    setCurrentWidget(screen);
    screen->enter();
    refreshCycleFlags();
}

void ScreenStack::refreshCycleFlags()
{
    const int flags = current() ? current()->cycleFlags() : 0;
    // Unchanged flags are not emitted again, so listeners see only real changes.
    if (flags != m_flags) {
        m_flags = flags;
        emit sigCycleFlagsChanged(flags);
    }
}
