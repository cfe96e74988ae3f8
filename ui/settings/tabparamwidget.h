#pragma once

#include <QWidget>
#include <functional>

class MouldMonitor;
class QLabel;
struct SystemParameters;

// One page of the settings dialog. A page shows the edit copy and writes back into it; only the
// dialog's confirm step compares the edit copy with the live record and commits it. A page may
// act on the running system at once only where the operator must see the effect while adjusting
// (the camera previews), and then the dialog undoes it when the changes are declined.
class TabParamWidget : public QWidget
{
    Q_OBJECT

public:
    TabParamWidget(MouldMonitor &monitor, SystemParameters &edit, QWidget *parent = nullptr);

    // Fills the page's controls from the edit copy.
    virtual void loadFromRecord() = 0;
    // Writes the page's controls back into the edit copy.
    virtual void storeToRecord() = 0;

    // A group heading of the pages: "· " and the title.
    static QLabel *groupHeading(const QString &title, QWidget *parent = nullptr);

signals:
    // A warning or an information for the operator, shown in a box over the dialog.
    void sigWarning(const QString &text);
    // The page's command closes the dialog as its confirm button does (every page stored, the
    // confirm step run, whatever it decides), and then goes on with next.
    void sigAcceptThen(const std::function<void()> &next);

protected:
    // The ends of the commands that restart or stop the program; they run once the dialog has
    // closed, with the page gone. A live record the database refuses is logged: the operator
    // asked for the end, and the stored record is the last good one.
    static void saveLiveRecord(MouldMonitor &monitor);
    // The line (if any) recorded, the record flushed to disk, then the restart.
    static void restartProgram(MouldMonitor &monitor, const QString &line = QString());
    // Power management: the power-off recorded and flushed, then the operator chooses between a
    // restart and switching the panel off.
    static void restartOrPowerOff(MouldMonitor &monitor);

    MouldMonitor &monitor() const { return m_monitor; }
    SystemParameters &edit() const { return m_edit; }
    // Asks an OK/Cancel question without waiting; confirmed runs on OK only, and never once the
    // page is gone.
    void ask(const QString &text, const std::function<void()> &confirmed);

private:
    MouldMonitor &m_monitor;
    SystemParameters &m_edit;
};
