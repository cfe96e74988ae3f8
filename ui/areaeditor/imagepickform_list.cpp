/*
 * Shows the browser's rows as a read-only, single-selection list backed by a string model. Only
 * the view's clicked signal is forwarded, as rowChosen with the tapped row. So setEntries and
 * setCurrentRow change the rows and the selection from code without emitting it.
 */
#include "ui/areaeditor/imagepickform_list.h"

#include <QStringListModel>

ImagePickForm_List::ImagePickForm_List(QWidget *parent)
    : QListView(parent), m_model(new QStringListModel(this))
{
    setObjectName(QStringLiteral("imageInfoListView"));
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // A finger cannot hit the focus frame anyway; it would only draw a dotted line on the row.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row height in the stylesheet comes from kRowHeight through arg(), so the drawn rows and
    // the constant always agree.
    setStyleSheet(QStringLiteral("QListView { background: #353D45; color: white; border: none;"
                                 " font-family: SimHei; font-size: 16px; }"
                                 "QListView::item { height: %1px; padding-left: 10px; }"
                                 "QListView::item:selected { background: #2687F2; color: white; }")
                          .arg(kRowHeight));
    connect(this, &QListView::clicked, this,
            [this](const QModelIndex &index) { emit rowChosen(index.row()); });
}

void ImagePickForm_List::setEntries(const QStringList &entries)
{
    m_model->setStringList(entries);
    scrollToTop();
}

QStringList ImagePickForm_List::entries() const
{
    return m_model->stringList();
}

void ImagePickForm_List::setCurrentRow(int row)
{
    // A row out of range, such as -1 or one past the end, gives an invalid index. That clears both
    // the selection and the current index instead of moving them.
    const QModelIndex index = m_model->index(row, 0);
    if (!index.isValid()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    setCurrentIndex(index);
    scrollTo(index);
}

int ImagePickForm_List::currentRow() const
{
    // Single selection leaves at most one selected index. With none selected, for example after
    // setEntries or setCurrentRow(-1), the result is -1.
    const QModelIndexList chosen = selectionModel()->selectedIndexes();
    return chosen.isEmpty() ? -1 : chosen.first().row();
}
