#pragma once

#include <QDialog>

class QPushButton;

// The warning box, 600 x 420 in the middle of the screen: the title "警告提示", the warning sign
// and the message; the red button in the corner closes it.
class Warnbox : public QDialog
{
    Q_OBJECT

public:
    explicit Warnbox(QWidget *parent = nullptr);

    QString message() const { return m_message; }
    void setMessage(const QString &message);
    QPushButton *closeButton() const { return m_close; }

public slots:
    void acceptDialog();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_message;
    QPushButton *m_close = nullptr;
};
