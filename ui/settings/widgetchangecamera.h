#pragma once

#include "ui/toolkit/ccomp_dialogframe.h"

#include <QList>

class CameraRegistry;
class ComboBox;
class ColorButton;

// Reorders the cameras: each camera picks the screen position it takes from the next start on.
// The choice stays in the dialog until "Confirm" finds every position taken once; then the
// registry stores the serial binding in that order, which the start-up ordering follows. The
// title bar's button leaves without storing anything.
class WidgetChangeCamera : public CComp_DialogFrame
{
    Q_OBJECT

public:
    explicit WidgetChangeCamera(CameraRegistry &cameras, QWidget *parent = nullptr);

    // The position box of camera (one per camera, in screen order).
    ComboBox *positionBox(int camera) const { return m_positions.at(camera); }
    ColorButton *orderButton() const { return m_order; }

public slots:
    // "Confirm": refuses a position chosen twice, else stores the binding.
    void SlotOK();
    // The title bar's button: back to the settings, nothing stored.
    void acceptDialog() override;

signals:
    // The binding was stored in the new order; it takes effect at the next start.
    void sigSaved();

private:
    void warn(const QString &text);

    CameraRegistry &m_cameras;
    QList<ComboBox *> m_positions;
    ColorButton *m_order = nullptr;
};
