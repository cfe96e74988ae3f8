#pragma once

#include "base/operatorquestion.h"

#include <QPointer>
#include <QWidget>

// Asks the operator through the panel's own OK/Cancel box (a tipbox of type 2), so that code
// below the screens (start-up, the camera registry) asks in the same look as the screens.
class BoxQuestion : public OperatorQuestion
{
public:
    explicit BoxQuestion(QWidget *parent = nullptr) : m_parent(parent) { }

    bool confirm(const QString &text) override;

private:
    QPointer<QWidget> m_parent;
};
