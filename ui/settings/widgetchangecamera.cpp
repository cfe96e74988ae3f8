/*
 * Builds one position box per camera, each listing every position and starting on the camera's
 * own. The order is stored only from the Confirm button. Duplicate positions are refused;
 * otherwise the registry's slots are changed and saved, and a failed save puts the old slots back.
 * The title bar's button is relabelled as "back" and only rejects the dialog.
 */
#include "ui/settings/widgetchangecamera.h"

#include "base/messagecatalogue.h"
#include "camera/cameraregistry.h"
#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/combobox.h"
#include "ui/toolkit/warnbox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WidgetChangeCamera::WidgetChangeCamera(CameraRegistry &cameras, QWidget *parent)
    : CComp_DialogFrame(QObject::tr("相机排序"), parent), m_cameras(cameras)
{
    setObjectName(QStringLiteral("widgetChangeCamera"));
    setStyleSheet(darkStyle());
    confirmButton()->setText(QObject::tr("返回"));

    const int count = int(m_cameras.cameras().size());
    auto *rows = new QGridLayout;
    rows->setHorizontalSpacing(30);
    rows->setVerticalSpacing(20);
    for (int camera = 0; camera < count; ++camera) {
        auto *label = new QLabel(::text(Msg::CameraSwitchesTo).arg(camera + 1), contentWidget());
        auto *box = new ComboBox(contentWidget());
        box->setItemStyle(50);
        box->setFixedSize(160, 50);
        for (int position = 0; position < count; ++position)
            box->addItem(::text(Msg::PositionNumber).arg(position + 1));
        // Every camera starts on its own position: an unchanged confirmation keeps the order.
        box->setCurrentIndex(camera);
        rows->addWidget(label, camera, 0, Qt::AlignRight);
        rows->addWidget(box, camera, 1, Qt::AlignLeft);
        m_positions << box;
    }

    m_order = new ColorButton(::text(Msg::Confirm), contentWidget());
    m_order->setFixedSize(200, 60);
    connect(m_order, &QPushButton::clicked, this, &WidgetChangeCamera::SlotOK);

    auto *layout = new QVBoxLayout(contentWidget());
    layout->setContentsMargins(40, 40, 40, 40);
    layout->addLayout(rows);
    layout->addSpacing(40);
    layout->addWidget(m_order, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void WidgetChangeCamera::SlotOK()
{
    QList<int> chosen;
    // Example: three cameras choose on screen positions 1, 3 and 1. The third box repeats index 0,
    // so the warning names position 1 and no slot changes.
    for (const ComboBox *box : qAsConst(m_positions)) {
        const int position = box->currentIndex();
        if (chosen.contains(position)) {
            warn(::text(Msg::PositionRepeated).arg(position + 1));
            return;
        }
        chosen << position;
    }

    QList<int> before;
    // The old slots are kept in camera order so that a refused save can restore each one.
    for (int camera = 0; camera < chosen.size(); ++camera) {
        before << m_cameras.cameraSlot(camera);
        m_cameras.setCameraSlot(camera, chosen.at(camera));
    }
    if (!m_cameras.saveCameraSerials(false)) {
        // Nothing else may store an order the operator was told did not take.
        for (int camera = 0; camera < before.size(); ++camera)
            m_cameras.setCameraSlot(camera, before.at(camera));
        warn(QObject::tr("相机顺序保存失败，顺序没有改变！"));
        return;
    }
    // The dialog is accepted before the signal, so it has already closed when listeners react.
    accept();
    emit sigSaved();
}

void WidgetChangeCamera::acceptDialog()
{
    reject();
}

void WidgetChangeCamera::warn(const QString &text)
{
    // Over this dialog, where it can be closed while the dialog stays modal.
    auto *box = new Warnbox(this);
    // Deleted on close, so each warning is its own box and nothing accumulates.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setMessage(text);
    box->show();
}
