#pragma once

#include "params/parameterchanges.h"
#include "ui/toolkit/ccomp_dialogframe.h"

#include <QList>
#include <functional>

class AdvanceParamWidget;
class CameraParamWidget;
class InputOutputParamWidget;
class MouldMonitor;
class NetworkParamWidget;
class QTabWidget;
class RecordWidget;
class SystemParamWidget;
class TabParamWidget;

// Every system parameter, edited on six pages over the parameter manager's edit copy. The
// opener copies the live record into the edit copy first; nothing reaches the live record or
// "PARAM.db" before the confirm step, which runs when the dialog is closed with "确定": the
// refusing checks, the question, the operation-record line with every change, the save, and
// what the running system must do about the changes. The camera previews act on the cameras
// at once and are undone when the operator declines.
class SystemParamDialog : public CComp_DialogFrame
{
    Q_OBJECT

public:
    static constexpr int kWidth = 1800;
    static constexpr int kHeight = 950;

    // How the confirm step ended.
    enum Outcome {
        Saved, // the live record is the edit copy, stored and applied
        Declined, // previews undone, the edit copy is the live record again
        Unchanged, // nothing to save
        Refused, // a check refused the edit copy; nothing saved, previews undone
        NotStored, // the database refused the save; the live record is as it was
    };
    Q_ENUM(Outcome)

    // selectedCamera: the camera on view, which the camera page starts on.
    SystemParamDialog(MouldMonitor &monitor, int selectedCamera, QWidget *parent = nullptr);

    QTabWidget *tabWidget() const { return m_tabs; }
    const QList<TabParamWidget *> &pages() const { return m_pages; }
    SystemParamWidget *systemPage() const { return m_systemPage; }
    CameraParamWidget *cameraPage() const { return m_cameraPage; }
    InputOutputParamWidget *inputOutputPage() const { return m_inputOutputPage; }
    NetworkParamWidget *networkPage() const { return m_networkPage; }
    AdvanceParamWidget *advancedPage() const { return m_advancedPage; }
    RecordWidget *recordPage() const { return m_recordPage; }

public slots:
    void acceptDialog() override;
    // Runs what the confirm button runs; once the confirm step has ended, however it ended, the
    // dialog is closed and next runs.
    void acceptThen(const std::function<void()> &next);
    // 1: the see-through look of the camera page's simple display; 0: the normal look.
    void showModeChange(int mode);

signals:
    // The camera page switched to another camera: the window shows it.
    void sigShowCamera(int camera);
    // The confirm step ended; the window applies what concerns its screens.
    void sigConfirmed(SystemParamDialog::Outcome outcome, const ParameterChanges &changes);
    void sigWarning(const QString &text);

protected:
    // A touch beside the fields puts the keypads away.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void createPages(int selectedCamera);
    void addPage(TabParamWidget *page, const QString &title);
    void confirm();
    void save(const ParameterChanges &changes);
    // Puts back on the cameras what the previews changed, from the live record.
    void undoPreviews(const ParameterChanges &changes);
    void finish(Outcome outcome, const ParameterChanges &changes, const QStringList &warnings = {});
    void putKeypadsAway();

    MouldMonitor &m_monitor;
    QTabWidget *m_tabs = nullptr;
    QList<TabParamWidget *> m_pages;
    SystemParamWidget *m_systemPage = nullptr;
    CameraParamWidget *m_cameraPage = nullptr;
    InputOutputParamWidget *m_inputOutputPage = nullptr;
    NetworkParamWidget *m_networkPage = nullptr;
    AdvanceParamWidget *m_advancedPage = nullptr;
    RecordWidget *m_recordPage = nullptr;
    QList<std::function<void()>> m_next;
    bool m_confirming = false;
};
