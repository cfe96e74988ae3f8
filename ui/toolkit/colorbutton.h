#pragma once

#include <QPushButton>

// The panel's flat button: blue, or red for the warning variant. Every keypad key and every step
// button is one.
class ColorButton : public QPushButton
{
    Q_OBJECT

public:
    enum Variant { Normal = 0, Warning = 1 };

    explicit ColorButton(QWidget *parent = nullptr, int variant = Normal);
    ColorButton(const QString &text, QWidget *parent = nullptr, int variant = Normal);

    // Step buttons repeat while held: first repeat after 300 ms, then every 50 ms.
    void setStepRepeat();
};
