#pragma once

#include <QListView>

class QStringListModel;

// The image browser's list: one 40-pixel row per template or record picture. Rows are chosen by
// a tap; choosing a row from code does not count as a tap.
class ImagePickForm_List : public QListView
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 40;

    explicit ImagePickForm_List(QWidget *parent = nullptr);

    // Replaces the rows; none is chosen afterwards.
    void setEntries(const QStringList &entries);
    QStringList entries() const;

    // Marks row as the one on view (-1 for none) without emitting rowChosen().
    void setCurrentRow(int row);
    int currentRow() const;

signals:
    void rowChosen(int row);

private:
    QStringListModel *m_model;
};
