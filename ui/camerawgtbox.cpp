/*
 * Lays out one panel per camera inside nested splitters and rebuilds that grid whenever the
 * selection or the set of enabled cameras changes. The constructor creates every panel once as a
 * child of the box. relayout() takes the panels back, deletes the old vertical splitter with its
 * row splitters, and puts the visible panels into new horizontal rows sized by rowSizes().
 * m_selected is -1 when all enabled cameras are on view and a camera index otherwise.
 * setCamerasEnabled and slotChangeCameraLayout both follow their change with relayout() and
 * sigSelectedCameraChanged.
 */
#include "ui/camerawgtbox.h"

#include "ui/camerawgt_datawidget.h"
#include "ui/toolkit/warnbox.h"

#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>

namespace {

// QSplitter treats the values passed to setSizes as relative weights, so the same value for every
// pane gives equal shares at any size.
constexpr int kShare = 10000;

QSplitter *newSplitter(Qt::Orientation orientation, QWidget *parent)
{
    auto *splitter = new QSplitter(orientation, parent);
    // A zero handle width leaves no visible handle between panels. Non-collapsible children keep
    // any panel from being squeezed to nothing.
    splitter->setHandleWidth(0);
    splitter->setChildrenCollapsible(false);
    return splitter;
}

} // namespace

CameraWgtBox::CameraWgtBox(int cameraCount, QWidget *parent)
    : QWidget(parent), m_enabled(cameraCount, true)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int camera = 0; camera < cameraCount; ++camera) {
        auto *panel = new CameraWgt_DataWidget(camera, cameraCount, this);
        // A panel stays hidden until relayout() puts it into a row.
        panel->hide();
        connect(panel, &CameraWgt_DataWidget::sigChangeCameraLayout, this,
                [this, camera](int index) {
                    // Touching the image of the only camera on view goes back to all cameras.
                    slotChangeCameraLayout(index == camera && m_selected == camera ? -1 : index);
                });
        m_panels << panel;
    }
    relayout();
}

void CameraWgtBox::setCamerasEnabled(const QVector<bool> &enabled)
{
    // Only the first cameraCount() flags are read; any extra entries are ignored.
    for (int camera = 0; camera < m_enabled.size(); ++camera)
        m_enabled[camera] = camera >= enabled.size() || enabled.at(camera);
    // If the camera on view is disabled, the view falls back to all cameras, so a disabled panel
    // is never shown alone.
    if (m_selected >= 0 && !m_enabled.at(m_selected))
        m_selected = -1;
    relayout();
    // The signal fires even when no flag actually changed.
    emit sigSelectedCameraChanged(selectedCamera());
}

bool CameraWgtBox::isCameraEnabled(int camera) const
{
    return camera >= 0 && camera < m_enabled.size() && m_enabled.at(camera);
}

// Up to 3 panels share one row. From 4 to 6, the row width is floor(sqrt): 5 gives {2,2,1} and 6
// gives {2,2,2}. From 7 up it is ceil(sqrt): 7 gives {3,3,1} and 10 gives {4,4,2}.
QVector<int> CameraWgtBox::rowSizes(int visiblePanels)
{
    if (visiblePanels <= 0)
        return {};
    int perRow = visiblePanels;
    if (visiblePanels >= 7)
        perRow = int(std::ceil(std::sqrt(double(visiblePanels))));
    else if (visiblePanels >= 4)
        perRow = int(std::floor(std::sqrt(double(visiblePanels))));
    QVector<int> sizes;
    for (int left = visiblePanels; left > 0; left -= perRow)
        sizes << std::min(perRow, left);
    return sizes;
}

QVector<QVector<int>> CameraWgtBox::rows() const
{
    QVector<QVector<int>> result;
    for (int r = 0; r < m_rows->count(); ++r) {
        // Every child of m_rows is a row splitter holding only camera panels, which is why the
        // static_cast on the panels holds.
        auto *row = qobject_cast<QSplitter *>(m_rows->widget(r));
        QVector<int> cameras;
        for (int c = 0; row && c < row->count(); ++c)
            cameras << static_cast<CameraWgt_DataWidget *>(row->widget(c))->camera();
        result << cameras;
    }
    return result;
}

void CameraWgtBox::slotChangeCameraLayout(int index)
{
    // Indices at or past cameraCount() are dropped without a warning. Any negative index reaches
    // m_selected and acts like -1.
    if (index >= cameraCount())
        return;
    if (index >= 0 && !isCameraEnabled(index)) {
        auto *box = new Warnbox(window());
        // The warning box deletes itself once it is closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setMessage(QObject::tr("此相机未启用！"));
        box->open();
        return;
    }
    m_selected = index;
    relayout();
    emit sigSelectedCameraChanged(selectedCamera());
}

void CameraWgtBox::relayout()
{
    QVector<CameraWgt_DataWidget *> visible;
    for (CameraWgt_DataWidget *panel : qAsConst(m_panels)) {
        const bool shown =
                m_selected < 0 ? isCameraEnabled(panel->camera()) : panel->camera() == m_selected;
        // Panels leave the old rows before those are deleted.
        panel->setParent(this);
        panel->hide();
        if (shown)
            visible << panel;
    }
    // Deleting the vertical splitter also deletes the row splitters inside it. This is why the
    // panels were reparented first.
    delete m_rows;
    m_rows = newSplitter(Qt::Vertical, this);
    layout()->addWidget(m_rows);

    // Two or three panels are exactly the counts that rowSizes() puts in a single row.
    const bool tableBelow = visible.size() == 2 || visible.size() == 3;
    int next = 0;
    for (int count : rowSizes(visible.size())) {
        QSplitter *row = newSplitter(Qt::Horizontal, m_rows);
        for (int c = 0; c < count; ++c) {
            // The row sizes add up to visible.size(), so next stays in range, and panels keep
            // camera order from left to right and top to bottom.
            CameraWgt_DataWidget *panel = visible.at(next++);
            panel->setTableBelow(tableBelow);
            row->addWidget(panel);
            // Equal stretch factors keep the shares equal when the box is resized.
            row->setStretchFactor(c, 1);
            panel->show();
        }
        // Equal shares: the panels' own size hints must not decide the split.
        row->setSizes(QVector<int>(count, kShare).toList());
        m_rows->addWidget(row);
        m_rows->setStretchFactor(m_rows->count() - 1, 1);
    }
    // The rows get equal heights by the same rule as the panels inside a row.
    m_rows->setSizes(QVector<int>(m_rows->count(), kShare).toList());
}
