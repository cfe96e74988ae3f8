#pragma once

#include <QString>

// A yes/no question to the operator. The screens answer it with a modal box; code below the
// screens only sees this interface, and tests answer from a script.
class OperatorQuestion
{
public:
    virtual ~OperatorQuestion() = default;

    // True when the operator confirms with OK.
    virtual bool confirm(const QString &text) = 0;
};
