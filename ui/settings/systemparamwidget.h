#pragma once

#include "ui/settings/recordfields.h"
#include "ui/settings/tabparamwidget.h"

#include <array>

// The page of the cycle's delays, the re-check count, the defaults of new regions and the main
// switches, with the maintenance commands an operator needs at the machine: clearing the
// counts, the language and the power. The language and the power close the dialog through its
// confirm step first, so that pending changes are decided before the program goes.
class SystemParamWidget : public TabParamWidget
{
    Q_OBJECT

public:
    SystemParamWidget(MouldMonitor &monitor, SystemParameters &edit, QWidget *parent = nullptr);

    void loadFromRecord() override;
    void storeToRecord() override;

private:
    // Names and hides what the detection mode uses.
    void showDetectionMode();
    void clearCounters();
    void languageChosen(int index);
    void switchLanguage(int index);
    void powerOff();

    RecordFields m_fields;
    std::array<EditBox *, 4> m_delays {};
    CheckBox *m_firstDetection = nullptr;
    CheckBox *m_secondDetection = nullptr;
    ComboBox *m_language = nullptr;
};
