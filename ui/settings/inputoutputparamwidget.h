#pragma once

#include "ui/settings/recordfields.h"
#include "ui/settings/tabparamwidget.h"

class ColorButton;

// The page of the machine's signals: their timing, what the spare input and output stand for,
// the outputs' initial states, the output switches, the machine type the cycle follows and the
// IO board's port.
class InputOutputParamWidget : public TabParamWidget
{
    Q_OBJECT

public:
    InputOutputParamWidget(MouldMonitor &monitor, SystemParameters &edit,
                           QWidget *parent = nullptr);

    void loadFromRecord() override;
    void storeToRecord() override;

private:
    // Shows what the chosen machine type uses: the mould side for two-colour and turntable
    // machines, the custom process's buttons for multiple detections.
    void showSystemFunction(int function);

    RecordFields m_fields;
    ComboBox *m_systemFunction = nullptr;
    ComboBox *m_subMode = nullptr;
    QList<ColorButton *> m_customButtons;
};
