#pragma once

#include <QDialog>

class Edit;
class cancelbtn;
class okbtn;

// The password box, 750 x 550 in the middle of the screen. OK grants login level 2 for the
// advanced (service) password, level 1 for the operator password and keeps the box open on
// anything else; Cancel leaves without a level. The main window holds the level and follows
// loginLevelChanged.
class inputbox : public QDialog
{
    Q_OBJECT

public:
    enum ResultCode { Granted = 0, Refused = 2 };

    explicit inputbox(int fieldFlags, QWidget *parent = nullptr);

    Edit *passwordField() const { return m_field; }
    okbtn *okButton() const { return m_ok; }
    cancelbtn *cancelButton() const { return m_cancel; }
    int resultCode() const { return m_resultCode; }
    // The level the last OK granted: 2, 1, or 0 after a refused entry.
    int loginLevel() const { return m_loginLevel; }

    // The level an entry grants now: 2 for the advanced password (the service password, followed
    // by the current "MMddhh" while password protection is on), 1 for the operator password,
    // otherwise 0.
    static int levelFor(const QString &entered);

    // The service password is kept in "panel.ini" in its protected form only and has no value
    // until one is set: a four-digit number.
    static bool setServicePassword(const QString &code);
    static bool hasServicePassword();

signals:
    // Emitted on every OK: the granted level, or 0 for a refused entry.
    void loginLevelChanged(int level);

public slots:
    void accept() override;
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Edit *m_field = nullptr;
    okbtn *m_ok = nullptr;
    cancelbtn *m_cancel = nullptr;
    int m_resultCode = Refused;
    int m_loginLevel = 0;
};
