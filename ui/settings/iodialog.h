#pragma once

#include "cycle/customprocess.h"
#include "ui/settings/customprocessdialog.h"

#include <QList>

class ColorButton;
class ComboBox;
class IOCheckComBO;

// The steps of the custom process: how many detections a cycle has and, for each, the input that
// arms it, whether it waits for the steps before it, and the outputs it drives. Edits a copy;
// the confirm button refuses a process whose steps never drive the clamp permit, and a changed
// process is stored after the operator's yes.
class IODialog : public CustomProcessDialog
{
    Q_OBJECT

public:
    // The counts the selector offers; a larger stored count is offered as well.
    static constexpr int kLargestOfferedCount = 4;

    IODialog(MouldMonitor &monitor, CustomProcess &process, QWidget *parent = nullptr);

    ComboBox *countBox() const { return m_countBox; }
    const QList<IOCheckComBO *> &rows() const { return m_rows; }
    ColorButton *resetButton() const { return m_reset; }
    int editedCount() const { return m_count; }
    const QList<DetectInfo> &editedInfos() const { return m_infos; }

public slots:
    // "复位": four detections, every step new.
    void resetSteps();

protected:
    void confirm() override;

private:
    void rowChanged(int kind);
    // Shows the rows of the chosen count; the rows beyond it start anew.
    void applyCount();
    // The rows within the count, each with a box per detection.
    void showRows();
    // Each row lists the inputs from the previous row's trigger on, so that the steps are armed
    // in the order of the rows.
    void listTriggers();
    // Keeps each step's outputs after those of the steps before it in box order.
    void orderOutputs();
    void copyRows();
    bool drivesClamp() const;

    ComboBox *m_countBox = nullptr;
    ColorButton *m_reset = nullptr;
    QList<IOCheckComBO *> m_rows;
    int m_count = CustomProcess::kMinDetections;
    QList<DetectInfo> m_infos;
};
