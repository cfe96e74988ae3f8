#pragma once

#include "base/operatorquestion.h"

#include <QList>
#include <QStringList>

// Answers the questions from a script and keeps what was asked: the scripted answers in order,
// then fallback for every further question.
class ScriptedQuestions : public OperatorQuestion
{
public:
    explicit ScriptedQuestions(bool fallback = false) : fallback(fallback) { }

    bool confirm(const QString &text) override
    {
        asked << text;
        return answers.isEmpty() ? fallback : answers.takeFirst();
    }

    QList<bool> answers;
    QStringList asked;
    bool fallback;
};
