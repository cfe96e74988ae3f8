#pragma once

#include <QPushButton>

// An on/off button: blue while checked, red while not.
class customButton : public QPushButton
{
    Q_OBJECT

public:
    explicit customButton(const QString &text = QString(), QWidget *parent = nullptr);
};
