/*
 * Lets the operator pick a name for each input and output of the custom process from the process's
 * word lists, laid out as two columns of caption-and-selector rows. The selectors write straight
 * into copies of the process's name index lists (m_inputs, m_outputs). confirm() closes when both
 * copies still equal the process's lists, and otherwise hands them over only through askToStore().
 */
#include "ui/settings/customionamedialog.h"

#include "cycle/customprocess.h"
#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/combobox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 50;
constexpr int kSafetyDoorInput = 1;
constexpr int kAlarmOutput = 2;

QLabel *whiteLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("QLabel{color: white;}"));
    label->setFixedHeight(kRowHeight);
    return label;
}

// One column of signals: a caption and a name selector for each. The fixed signal shows its name
// instead of a selector.
void addColumn(QDialog *dialog, QGridLayout *grid, int column, const QString &caption,
               const QStringList &vocabulary, int fixedSignal, QList<int> &indexes,
               QList<ComboBox *> &boxes)
{
    // Pads a short list with index 0 so that indexes.at(signal) and indexes[signal] below stay in
    // range; a longer list keeps its extra entries.
    while (indexes.size() < CustomProcess::kSignals)
        indexes << 0;
    for (int signal = 0; signal < CustomProcess::kSignals; ++signal) {
        grid->addWidget(whiteLabel(caption.arg(signal + 1), dialog), signal, column);
        auto *box = new ComboBox(dialog);
        box->setItemStyle(kRowHeight);
        box->setFixedSize(220, kRowHeight);
        box->addItems(vocabulary);
        const int index = indexes.at(signal);
        // An index outside the vocabulary leaves the selector blank rather than clamped: with ten
        // words an index of 12 shows nothing, and the copy keeps 12 until the operator picks a
        // name.
        box->setCurrentIndex(index >= 0 && index < vocabulary.size() ? index : -1);
        // Appended even for the fixed signal, so inputBox(n) and outputBox(n) are the boxes of
        // signal n.
        boxes << box;
        if (signal == fixedSignal) {
            box->hide();
            grid->addWidget(whiteLabel(vocabulary.value(index), dialog), signal, column + 1);
            continue;
        }
        grid->addWidget(box, signal, column + 1);
        // The lambda holds a reference to the dialog's member list and goes with the dialog, its
        // context object. A negative index, as when the selector is emptied, is ignored, so the
        // copy keeps its last value.
        QObject::connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), dialog,
                         [&indexes, signal](int chosen) {
                             if (chosen >= 0)
                                 indexes[signal] = chosen;
                         });
    }
}

} // namespace

CustomIONameDialog::CustomIONameDialog(MouldMonitor &monitor, CustomProcess &process,
                                       QWidget *parent)
    : CustomProcessDialog(monitor, process, parent), m_inputs(process.inputNameIndexs()),
      m_outputs(process.outputNameIndexs())
{
    setObjectName(QStringLiteral("customIONameDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);

    auto *top = new QHBoxLayout;
    layout->addLayout(top);
    top->addWidget(whiteLabel(QObject::tr("IO名称"), this));
    top->addStretch();
    top->addWidget(cancelButton());
    top->addWidget(confirmButton());

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(8);
    grid->setColumnMinimumWidth(2, 40);
    layout->addLayout(grid);
    addColumn(this, grid, 0, QObject::tr("输入%1"), process.inputVocabulary(), kSafetyDoorInput,
              m_inputs, m_inputBoxes);
    addColumn(this, grid, 3, QObject::tr("输出%1"), process.outputVocabulary(), kAlarmOutput,
              m_outputs, m_outputBoxes);
    fitAndCentre();
}

void CustomIONameDialog::confirm()
{
    // The copies were padded to kSignals, so a stored list shorter than that compares unequal and
    // the question is asked even with no name changed.
    if (m_inputs == process().inputNameIndexs() && m_outputs == process().outputNameIndexs()) {
        accept();
        return;
    }
    askToStore([this] { process().setNameIndexs(m_inputs, m_outputs); });
}
