/*
 * Check box with a ToolkitLook font of size 28 and a style sheet that uses the toolkit's highlight
 * yellow for the text and its disabled colour when disabled. setCheckedSilently changes the state
 * with the widget's signals blocked.
 */
#include "ui/toolkit/checkbox.h"

#include "ui/toolkit/toolkitlook.h"

#include <QSignalBlocker>

CheckBox::CheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    setFont(ToolkitLook::font(28));
    setStyleSheet(
            QStringLiteral("QCheckBox{color: %1;spacing: 12px;}"
                           "QCheckBox:disabled{color: %2;}"
                           "QCheckBox::indicator{width: 28px;height: 28px;}")
                    .arg(ToolkitLook::kHighlightYellow.name(), ToolkitLook::kDisabledText.name()));
}

void CheckBox::setCheckedSilently(bool checked)
{
    // Until this scope ends, the toggled and stateChanged signals of setChecked are suppressed.
    const QSignalBlocker blocker(this);
    setChecked(checked);
}
