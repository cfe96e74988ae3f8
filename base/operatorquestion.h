#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

// A yes/no question to the operator. The screens answer it with a box; code below the screens
// only sees this interface, and tests answer from a script.
class OperatorQuestion
{
public:
    using Answer = std::function<void(bool confirmed)>;

    virtual ~OperatorQuestion() = default;

    // Waits for the answer: true when the operator confirms with OK. Only for start-up, before
    // anything runs that must go on meanwhile; a stop request ends the wait with false.
    virtual bool confirm(const QString &text) = 0;

    // Asks and returns at once, so that the caller's timers go on running. answer is called
    // later on the caller's thread, never from within ask() and never once context is gone;
    // a question withdrawn (the program stops) is never answered. The default waits for
    // confirm() from the event loop, which suits answers that are known at once.
    virtual void ask(const QString &text, QObject *context, Answer answer)
    {
        QPointer<QObject> guard(context);
        QTimer::singleShot(0, context, [this, text, guard, answer] {
            const bool confirmed = confirm(text);
            if (guard)
                answer(confirmed);
        });
    }
};
