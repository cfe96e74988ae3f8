#pragma once

#include "params/systemparameters.h"
#include "records/dataexport.h"
#include "ui/settings/recordfields.h"
#include "ui/settings/tabparamwidget.h"

#include <QList>
#include <QPointer>

class CheckBox;
class ComboBox;
class Edit;
class EditBox;
class QPushButton;
class QuestionBox;
enum class GroupResult;

// The advanced page: parameter groups, the maintenance commands (export, exit, clock, touch
// calibration, factory reset), the limits of the detection and the records, the operator and
// service passwords and the display switches. Every command asks without waiting; a command
// that ends the program or restarts it first closes the dialog as its confirm button does, so
// that pending changes are decided on before.
class AdvanceParamWidget : public TabParamWidget
{
    Q_OBJECT

public:
    AdvanceParamWidget(MouldMonitor &monitor, SystemParameters &edit, QWidget *parent = nullptr);

    void loadFromRecord() override;
    void storeToRecord() override;

    // Where the export finds the USB stick; mountUsbStick unless replaced.
    void setStickMount(DataExport::MountFunction mount) { m_mountStick = std::move(mount); }

public slots:
    void SlotParaGroupBackup();
    void SlotParaGroupRestore();
    void SlotParaGroupDelete();
    void SlotExportData();
    void SlotExit();
    void SlotModifyTime();
    void SlotCalibration();
    void ChangePwd();
    void SlotRestoreFactorySet();
    void SlotSetServicePassword();

private:
    QWidget *createGroupColumn();
    // The limits and the passwords.
    QWidget *createLimitColumn();
    QWidget *createSwitchColumn();
    QPushButton *addCommand(const QString &objectName, const QString &text, QWidget *parent);
    // Lists the groups on disk again and selects the current one, or name when given.
    void refillGroups(const QString &select = QString());
    // The list position of the name in the field, -1 when no group carries it.
    int groupPosition() const;
    void reportGroupResult(GroupResult result, const QString &name, const QString &done);
    void backUpGroup(const QString &name);
    void setClock(const QDateTime &time);
    void storeServicePassword();

    ComboBox *m_groups = nullptr;
    Edit *m_groupName = nullptr;
    RecordFields m_fields;
    CheckBox *m_saveAllAsTestImages = nullptr;
    Edit *m_newPassword = nullptr;
    Edit *m_confirmPassword = nullptr;
    Edit *m_servicePassword = nullptr;
    DataExport::MountFunction m_mountStick;
    QPointer<DataExport> m_export;
};
