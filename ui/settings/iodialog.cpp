/*
 * Edits the custom process's steps: a detection count over one IOCheckComBO row per step, with
 * m_count and m_infos, the info() of every row, as the working copy. A change in a row reruns what
 * depends on it, then copyRows(): a new trigger relists every row's triggers, new outputs make
 * orderOutputs() keep each running step's boxes between the earlier steps' and the later ones'.
 */
#include "ui/settings/iodialog.h"

#include "ui/settings/iocheckcombo.h"
#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/combobox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString countText(int count)
{
    return QObject::tr("%1次检测").arg(count);
}

} // namespace

IODialog::IODialog(MouldMonitor &monitor, CustomProcess &process, QWidget *parent)
    : CustomProcessDialog(monitor, process, parent)
{
    setObjectName(QStringLiteral("ioDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(20);
    layout->addLayout(top);
    auto *title = new QLabel(QObject::tr("IO设置"), this);
    title->setStyleSheet(QStringLiteral("QLabel{color: white;}"));
    top->addWidget(title);
    m_countBox = new ComboBox(this);
    m_countBox->setObjectName(QStringLiteral("countBox"));
    m_countBox->setItemStyle(50);
    m_countBox->setFixedSize(200, 50);
    for (int count = CustomProcess::kMinDetections; count <= kLargestOfferedCount; ++count)
        m_countBox->addItem(countText(count), count);
    // A stored count below kMinDetections is shown as kMinDetections.
    m_count = qMax(CustomProcess::kMinDetections, process.detectCount());
    // A stored process may run more detections than the dialog offers; it stays as it is.
    if (m_countBox->findData(m_count) < 0)
        m_countBox->addItem(countText(m_count), m_count);
    m_countBox->setCurrentIndex(m_countBox->findData(m_count));
    top->addWidget(m_countBox);
    top->addStretch();
    m_reset = new ColorButton(QObject::tr("复位"), this);
    m_reset->setObjectName(QStringLiteral("resetButton"));
    m_reset->setFixedSize(160, 60);
    top->addWidget(m_reset);
    top->addWidget(cancelButton());
    top->addWidget(confirmButton());

    const QList<DetectInfo> &stored = process.detectInfos();
    const QList<DetectInfo> defaults = CustomProcess::defaultInfos();
    int previousTrigger = 0;
    for (int row = 0; row < CustomProcess::kSteps; ++row) {
        auto *step = new IOCheckComBO(row, process, this);
        // Lists before setInfo(), which can select only a listed trigger; starting at the previous
        // row's trigger keeps triggers from falling: a row 0 trigger of 2 makes row 1 offer 2 to
        // 7.
        step->setTriggersFrom(previousTrigger);
        // Rows past the stored list take the defaults, which must then hold kSteps entries.
        step->setInfo(row < stored.size() ? stored.at(row) : defaults.at(row));
        previousTrigger = step->trigSignal();
        layout->addWidget(step);
        m_rows << step;
        connect(step, &IOCheckComBO::sigValueChange, this, &IODialog::rowChanged);
    }
    // Rows are shown first, so outputs the count hides are cleared before orderOutputs() reads the
    // ticks and copyRows() takes them.
    showRows();
    orderOutputs();
    copyRows();

    connect(m_countBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &IODialog::applyCount);
    connect(m_reset, &QPushButton::clicked, this, &IODialog::resetSteps);
    fitAndCentre();
}

void IODialog::rowChanged(int kind)
{
    if (kind == IOCheckComBO::TriggerChange)
        listTriggers();
    else if (kind == IOCheckComBO::OutputsChange)
        orderOutputs();
    copyRows();
}

void IODialog::applyCount()
{
    m_count = m_countBox->currentData().toInt();
    for (IOCheckComBO *step : qAsConst(m_rows)) {
        // Rows past the new count go back to new steps, so hidden rows keep no trigger or outputs;
        // rows below it keep theirs.
        if (step->row() >= m_count)
            step->reset();
    }
    showRows();
    listTriggers();
    orderOutputs();
    copyRows();
    fitAndCentre();
}

void IODialog::resetSteps()
{
    {
        // Blocked so that applyCount() runs once, below, after every step is reset, and runs even
        // when the index does not change.
        const QSignalBlocker blocker(m_countBox);
        m_countBox->setCurrentIndex(m_countBox->findData(kLargestOfferedCount));
    }
    for (IOCheckComBO *step : qAsConst(m_rows)) {
        // Every step goes back to input 0, which its list must offer.
        step->setTriggersFrom(0);
        step->reset();
    }
    applyCount();
}

void IODialog::showRows()
{
    for (IOCheckComBO *step : qAsConst(m_rows)) {
        step->setVisible(step->row() < m_count);
        step->showOutputsFor(m_count);
    }
}

void IODialog::listTriggers()
{
    int previousTrigger = 0;
    for (IOCheckComBO *step : qAsConst(m_rows)) {
        step->setTriggersFrom(previousTrigger);
        previousTrigger = step->trigSignal();
    }
}

void IODialog::orderOutputs()
{
    QList<QList<int>> used;
    for (IOCheckComBO *step : qAsConst(m_rows))
        used << step->usedPositions();
    for (IOCheckComBO *step : qAsConst(m_rows)) {
        int first = 0;
        int last = step->outputBoxes().size() - 1;
        // Steps beyond the count do not run, so they hold no outputs back.
        for (int other = 0; other < m_count; ++other) {
            if (other == step->row() || used.at(other).isEmpty())
                continue;
            // usedPositions() is ascending, so an earlier step pushes first past its highest
            // position and a later step pulls last below its lowest: with 8 boxes, step 0 on
            // positions 1 and 2 and step 2 on 5, step 1 may use 3 to 4.
            if (other < step->row())
                first = qMax(first, used.at(other).last() + 1);
            else
                last = qMin(last, used.at(other).first() - 1);
        }
        step->setUsableBoxes(first, last);
    }
}

void IODialog::copyRows()
{
    m_infos.clear();
    // m_infos holds every row in row order, also those past the count.
    for (IOCheckComBO *step : qAsConst(m_rows))
        m_infos << step->info();
}

bool IODialog::drivesClamp() const
{
    for (int step = 0; step < m_count; ++step) {
        if (m_infos.at(step).outputs.contains(CustomProcess::kClampOutput))
            return true;
    }
    return false;
}

void IODialog::confirm()
{
    // The clamp permit is checked first, then stepFault(), and only an edit that passes both is
    // compared and stored.
    if (!drivesClamp()) {
        warn(QObject::tr("最后一次检测未选择"));
        return;
    }
    const QString fault = CustomProcess::stepFault(m_count, m_infos);
    if (!fault.isEmpty()) {
        warn(fault);
        return;
    }
    if (m_count == process().detectCount() && m_infos == process().detectInfos()) {
        accept();
        return;
    }
    askToStore([this] { process().setSteps(m_count, m_infos); });
}
