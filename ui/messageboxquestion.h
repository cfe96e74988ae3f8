#pragma once

#include "base/operatorquestion.h"

// Asks with a modal OK/Cancel box in the panel's look.
class MessageBoxQuestion : public OperatorQuestion
{
public:
    bool confirm(const QString &text) override;
};
