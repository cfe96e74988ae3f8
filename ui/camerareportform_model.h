#pragma once

#include <QAbstractTableModel>
#include <QVector>

class CameraDetector;
class CameraRegionSet;

// The rows of a camera's report table: one per region of the detection judged last.
class CameraReportForm_Model : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NumberColumn, ToolColumn, LowerColumn, UpperColumn, ValueColumn, ResultColumn };
    static constexpr int kColumns = 6;

    struct Row
    {
        int number = 0;
        QString tool;
        int lower = 0;
        int upper = 0;
        int value = 0;
        bool ok = true;
    };

    explicit CameraReportForm_Model(QObject *parent = nullptr);

    // One row per region of detection, limits from the region's parameters, verdict and value
    // from the detector.
    void showDetection(const CameraRegionSet &regions, const CameraDetector &detector,
                       int detection);
    void clear();
    const QVector<Row> &rows() const { return m_rows; }

    // The operator's name of a region function.
    static QString toolName(int function);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVector<Row> m_rows;
};
