#pragma once

#include "ui/settings/customprocessdialog.h"

#include <QList>

class ComboBox;

// The names of the ten inputs and ten outputs in the custom process, each chosen from the
// process's vocabulary. The safety door (input 2) and the alarm (output 3) keep their names:
// the cycle gives those signals their role whatever the process says. A changed name is stored
// after the operator's yes.
class CustomIONameDialog : public CustomProcessDialog
{
    Q_OBJECT

public:
    CustomIONameDialog(MouldMonitor &monitor, CustomProcess &process, QWidget *parent = nullptr);

    ComboBox *inputBox(int input) const { return m_inputBoxes.at(input); }
    ComboBox *outputBox(int output) const { return m_outputBoxes.at(output); }
    const QList<int> &editedInputs() const { return m_inputs; }
    const QList<int> &editedOutputs() const { return m_outputs; }

protected:
    void confirm() override;

private:
    QList<ComboBox *> m_inputBoxes;
    QList<ComboBox *> m_outputBoxes;
    QList<int> m_inputs;
    QList<int> m_outputs;
};
