/*
 * Checkable push button that each press toggles, red while unchecked and blue while checked.
 */
#include "ui/toolkit/custombutton.h"

customButton::customButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setCheckable(true);
    setStyleSheet(QStringLiteral("QPushButton{background-color: #F24C3F;color: white;"
                                 "font-size: 18px;border-radius: 4px;}"
                                 "QPushButton:checked{background-color: #2687F2;}"));
}
