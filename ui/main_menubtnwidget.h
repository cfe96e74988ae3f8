#pragma once

#include <QHash>
#include <QWidget>

class QComboBox;
class QPushButton;
class QVBoxLayout;

// The main menu column: logo, start/stop, system parameters, resample, area settings,
// statistics, temperature chart and the manual snapshots. Each button only reports its command;
// the main window decides what happens.
class Main_MenuBtnWidget : public QWidget
{
    Q_OBJECT

public:
    enum Command {
        StartStop,
        SystemPara,
        ReTrain,
        AdjustArea,
        Statistics,
        TemperatureChart,
        CavityManual,
        ProductManual
    };

    explicit Main_MenuBtnWidget(QWidget *parent = nullptr);

    QPushButton *button(Command command) const { return m_buttons.value(command); }
    QPushButton *multiTriggerButton() const { return m_multiTrigger; }
    QComboBox *triggerChoice() const { return m_triggerChoice; }

    // Text, icon and colour of the start/stop button.
    void setRunning(bool running);
    bool isRunning() const { return m_running; }
    // The custom IO process replaces the two snapshot buttons with a list of its detections.
    void setCustomProcess(bool custom, int detections);
    // A command whose screen is not available: the button is disabled and shows why.
    void setCommandUnavailable(Command command, const QString &reason);

signals:
    void sigStartStop();
    void sigSystemPara();
    void sigReTrain();
    void sigAdjustArea();
    void sigShowStatisticsWidget();
    void sigTemperatureChart();
    void sigManualTrig(int detection);

private:
    QPushButton *addCommand(Command command, const char *objectName, const QString &caption,
                            const QString &icon);

    QVBoxLayout *m_layout;
    QHash<int, QPushButton *> m_buttons;
    QPushButton *m_multiTrigger;
    QComboBox *m_triggerChoice;
    QWidget *m_multiRow;
    bool m_running = false;
};
