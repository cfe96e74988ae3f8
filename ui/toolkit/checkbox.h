#pragma once

#include <QCheckBox>

// The settings screens' check box: SimHei 28, yellow text.
class CheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit CheckBox(const QString &text = QString(), QWidget *parent = nullptr);

    // Shows a stored setting without reporting it as the operator's change.
    void setCheckedSilently(bool checked);
};
