/*
 * Sets up a read-only table over its own CameraReportForm_Model. Rows have a fixed height and
 * there is no row header, no selection, no editing and no focus. The first five columns get fixed
 * widths, and the last section stretches over the rest.
 */
#include "ui/camerareportform.h"

#include "ui/camerareportform_model.h"

#include <QHeaderView>

CameraReportForm::CameraReportForm(QWidget *parent)
    : QTableView(parent), m_model(new CameraReportForm_Model(this))
{
    setModel(m_model);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    verticalHeader()->hide();
    // Fixed rows let the data widget size the table below the view from kRowHeight alone.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView *header = horizontalHeader();
    header->setStretchLastSection(true);
    // Number, tool, lower, upper and value columns; the result column takes the remaining width.
    const int widths[] = {50, 60, 50, 50, 50};
    for (int column = 0; column < 5; ++column)
        header->resizeSection(column, widths[column]);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumWidth(300);
    setStyleSheet(QStringLiteral(
            "QTableView { background: #353D45; alternate-background-color: #2E363D;"
            " color: white; border: 1px solid #262E34; font-family: SimHei; font-size: 13px; }"
            "QHeaderView::section { background: #262E34; color: white; border: none;"
            " font-family: SimHei; font-size: 14px; height: 32px; }"));
}
