#pragma once

#include <QDialog>

class Edit;
class Session;
class CancelButton;
class OkButton;

// The login box, 750 x 550 in the middle of the screen. OK logs in at the level the password
// grants (2 advanced, 1 operator) and keeps the box open on anything else; Cancel leaves
// without a level. The session checks the password and holds the level.
class LoginBox : public QDialog
{
    Q_OBJECT

public:
    enum ResultCode { Granted = 0, Refused = 2 };

    explicit LoginBox(Session &session, QWidget *parent = nullptr);

    Edit *passwordField() const { return m_field; }
    OkButton *okButton() const { return m_ok; }
    CancelButton *cancelButton() const { return m_cancel; }
    int resultCode() const { return m_resultCode; }
    // The level the last OK granted: 2, 1, or 0 after a refused entry.
    int loginLevel() const { return m_loginLevel; }

signals:
    // Emitted on every OK: the granted level, or 0 for a refused entry.
    void loginLevelChanged(int level);

public slots:
    void accept() override;
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Session &m_session;
    Edit *m_field = nullptr;
    OkButton *m_ok = nullptr;
    CancelButton *m_cancel = nullptr;
    int m_resultCode = Refused;
    int m_loginLevel = 0;
};
