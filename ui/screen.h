#pragma once

#include <QWidget>

// One full-window screen of the panel; the window's ScreenStack shows one at a time. A screen
// says what it needs and holds, the stack does the rest: the login before it opens, the cycle
// flags while it is shown, the return to the monitoring screen when an alarm comes.
class Screen : public QWidget
{
    Q_OBJECT

public:
    // What the cycle must not do while a screen is shown.
    enum CycleFlag { NoCycleFlags = 0, HoldsSettings = 1, HoldsAreaEditor = 2 };

    using QWidget::QWidget;

    // The login level needed to open the screen: 0 anybody, 1 operator, 2 advanced.
    virtual int requiredLevel() const { return 0; }
    // A combination of CycleFlag.
    virtual int cycleFlags() const { return NoCycleFlags; }
    // Whether an alarm takes the panel from this screen to the monitoring screen.
    virtual bool yieldsToAlarm() const { return true; }

    // Called when the screen comes up and when it goes.
    virtual void enter() { }
    virtual void leave() { }

signals:
    // The screen is done: the stack returns to the monitoring screen.
    void sigDone();
};
