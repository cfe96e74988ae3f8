/*
 * Styles a push button blue, or red when the variant equals Warning; any other variant value gives
 * blue. Both variants turn half-transparent blue while pressed. setStepRepeat turns on
 * auto-repeat, so a held button keeps emitting clicked.
 */
#include "ui/toolkit/colorbutton.h"

ColorButton::ColorButton(QWidget *parent, int variant) : QPushButton(parent)
{
    setStyleSheet(QStringLiteral("QPushButton{background-color: %1;border-radius: 4px;opacity:1;"
                                 "font-size: 18px;color: white}QPushButton:pressed{"
                                 "background-color: rgba(38, 135, 242, 0.5);color: white;}")
                          .arg(variant == Warning ? QStringLiteral("#F24C3F")
                                                  : QStringLiteral("#2687F2")));
}

// Delegates to the parent-and-variant constructor, so both constructors share one style.
ColorButton::ColorButton(const QString &text, QWidget *parent, int variant)
    : ColorButton(parent, variant)
{
    setText(text);
}

void ColorButton::setStepRepeat()
{
    setAutoRepeat(true);
    setAutoRepeatDelay(300);
    setAutoRepeatInterval(50);
}
