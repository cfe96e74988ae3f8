#pragma once

#include <QTableView>

class CameraReportForm_Model;

// A camera's report table: region number, tool, limits, measured value and verdict of the
// detection judged last. Display only: no grid, no selection, no editing.
class CameraReportForm : public QTableView
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 40;

    explicit CameraReportForm(QWidget *parent = nullptr);

    CameraReportForm_Model *reportModel() const { return m_model; }

private:
    CameraReportForm_Model *m_model;
};
