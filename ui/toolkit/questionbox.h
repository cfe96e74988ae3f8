#pragma once

#include <QDialog>

class CancelButton;
class OkButton;

// The information and question box: a message under the title "提示" with no button (type 0),
// OK (type 1) or OK and Cancel (type 2). Run modally it answers 1 for OK and 0 for Cancel.
class QuestionBox : public QDialog
{
    Q_OBJECT

public:
    enum Type { NoButton = 0, OkOnly = 1, OkCancel = 2 };

    explicit QuestionBox(int type, QWidget *parent = nullptr, int width = 600, int height = 420);

    int type() const { return m_type; }
    QString message() const { return m_message; }
    void setMessage(const QString &message);

    OkButton *okButton() const { return m_ok; }
    CancelButton *cancelButton() const { return m_cancel; }

    // Asks text in a modal box of the given type; true when the operator answered OK.
    static bool ask(const QString &text, int type = OkCancel, QWidget *parent = nullptr);

public slots:
    void acceptDialog();
    void rejectDialog();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_message;
    int m_type;
    OkButton *m_ok = nullptr;
    CancelButton *m_cancel = nullptr;
};
