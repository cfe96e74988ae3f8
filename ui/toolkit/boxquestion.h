#pragma once

#include "base/operatorquestion.h"

#include <QPointer>
#include <QWidget>

// Asks the operator through the panel's own OK/Cancel box (a QuestionBox of type 2), so that
// code below the screens (start-up, the camera registry, the cycle) asks in the same look as the
// screens.
class BoxQuestion : public OperatorQuestion
{
public:
    explicit BoxQuestion(QWidget *parent = nullptr) : m_parent(parent) { }

    // A modal box with its own event loop, which a stop request ends (as Cancel).
    bool confirm(const QString &text) override;
    // A box that takes every touch until it is answered while the program goes on running.
    void ask(const QString &text, QObject *context, Answer answer) override;

private:
    QPointer<QWidget> m_parent;
};
