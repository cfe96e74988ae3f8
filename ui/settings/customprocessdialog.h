#pragma once

#include <QDialog>
#include <functional>

class ColorButton;
class CustomProcess;
class MouldMonitor;

// What the custom process's dialogs share: the look, the confirm and cancel buttons, the refusals
// shown over the dialog and the question that stores the edit. The dialog is application-modal and
// runs without an event loop of its own (show() it); it deletes itself once it closes. Nothing
// reaches the process before the operator's yes, and the process reaches "PARAM.db" only through
// the monitor, which records the change.
class CustomProcessDialog : public QDialog
{
    Q_OBJECT

public:
    ColorButton *confirmButton() const { return m_confirm; }
    // Leaves without storing anything, also while the edit is refused.
    ColorButton *cancelButton() const { return m_cancel; }

protected:
    CustomProcessDialog(MouldMonitor &monitor, CustomProcess &process, QWidget *parent);

    MouldMonitor &monitor() const { return m_monitor; }
    CustomProcess &process() const { return m_process; }

    // Sizes the dialog to its content and puts it over the middle of its parent.
    void fitAndCentre();
    // A refusal: the dialog stays open under the box.
    void warn(const QString &text);
    // The edit differs from the process: asks, and on yes lets take put the edit into the
    // process and stores it. The dialog closes once the question is answered.
    void askToStore(const std::function<void()> &take);
    // The confirm button: checks the edit and closes or asks.
    virtual void confirm() = 0;

private:
    MouldMonitor &m_monitor;
    CustomProcess &m_process;
    ColorButton *m_confirm = nullptr;
    ColorButton *m_cancel = nullptr;
};
