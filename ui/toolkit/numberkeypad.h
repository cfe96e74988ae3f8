#pragma once

#include <QPointer>
#include <QWidget>

class Edit;
class QButtonGroup;

// The numeric keypad of one field, 427 x 230: digits 1-9 and 0, "退格" and "确定". Neither the
// pad nor its keys take the focus, so the field keeps it while keys are typed.
class NumberKeyPad : public QWidget
{
    Q_OBJECT

public:
    explicit NumberKeyPad(Edit *target);

    Edit *target() const { return m_target; }
    // Set at creation and after eraseAll(): the next digit replaces the text.
    bool firstKey() const { return m_firstKey; }
    void clearFirstKey() { m_firstKey = false; }

public slots:
    void setContent(int id);
    void eraseContent();
    void eraseAll();
    void HideUpdate();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<Edit> m_target;
    bool m_firstKey = true;
    QButtonGroup *m_digits = nullptr;
};
