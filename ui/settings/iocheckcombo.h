#pragma once

#include "cycle/customprocess.h"

#include <QList>
#include <QWidget>

class CheckBox;
class ComboBox;
class QCheckBox;

// One step of the custom process in the step dialog: whether it is in order, the input that arms
// it, the outputs it drives and how. The output boxes stand in one order in every row, the clamp
// permit's last, so that the dialog can keep the steps' outputs apart (setUsableBoxes()).
// Changes made by code are not reported; the operator's are (sigValueChange).
class IOCheckComBO : public QWidget
{
    Q_OBJECT

public:
    // What the operator changed, as sigValueChange reports it.
    enum Change { InOrderChange = 0, TriggerChange = 1, OutputsChange = 2, OutputTypeChange = 3 };
    Q_ENUM(Change)

    // The highest input the dialog offers as a trigger.
    static constexpr int kLastTrigger = 7;
    static constexpr int kMaxOutputBoxes = 8;

    // Names the boxes and inputs as the process names its signals.
    IOCheckComBO(int row, const CustomProcess &process, QWidget *parent = nullptr);

    int row() const { return m_row; }
    // Shows step; its trigger only when setTriggersFrom() listed it, otherwise the first listed.
    void setInfo(const DetectInfo &step);
    // The step as shown. Its detection is the row's, whatever the stored step said: the rows are
    // the detections, and a list padded with detection 0 is put right by saving it here.
    DetectInfo info() const;
    // Lists the inputs from firstInput on; the trigger stays when still listed, otherwise the
    // first listed takes its place.
    void setTriggersFrom(int firstInput);
    int trigSignal() const;
    // Shows the clamp permit's box and the first detectCount - 1 others; the others are cleared.
    void showOutputsFor(int detectCount);
    // Only the boxes at positions first..last of the box order can be ticked.
    void setUsableBoxes(int first, int last);
    // Positions of the ticked boxes in box order, ascending.
    QList<int> usedPositions() const;
    // Back to a new step: in no order, input 0, no outputs, "全切", every box usable.
    void reset();

    CheckBox *inOrderBox() const { return m_inOrder; }
    ComboBox *triggerBox() const { return m_trigger; }
    // In box order; each box's property "myNO" is its output.
    const QList<QCheckBox *> &outputBoxes() const { return m_outputs; }
    ComboBox *outputTypeBox() const { return m_outputType; }

signals:
    void sigValueChange(int kind);

private:
    void selectTrigger(int input);

    const CustomProcess &m_process;
    const int m_row;
    CheckBox *m_inOrder = nullptr;
    ComboBox *m_trigger = nullptr;
    QList<QCheckBox *> m_outputs;
    QCheckBox *m_clampBox = nullptr;
    ComboBox *m_outputType = nullptr;
};
