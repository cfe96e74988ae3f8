#pragma once

#include <QLineEdit>
#include <QPointer>

class NumberKeyPad;
class QIntValidator;

// A field for the touch panel: touching it opens an on-screen keypad beside it (the field's own
// NumberKeyPad for numbers, the shared NumCharInput for text), so no field needs a keyboard.
class Edit : public QLineEdit
{
    Q_OBJECT

public:
    enum InputFlag {
        Numeric = 1, // an integer validator is installed
        Text = 2, // touching opens the character keyboard
        InCompound = 8, // the keypad is placed in the parent's coordinates
        TwoLevelsDeep = 16, // the keypad is placed in the grandparent's coordinates
    };

    explicit Edit(int inputFlags = Numeric, QWidget *parent = nullptr);
    ~Edit() override;

    int inputFlags() const { return m_inputFlags; }
    QIntValidator *intValidator() const { return m_validator; }

    // Bounds SlotRange clamps a whole number to; -1 for either means no range.
    void setRange(int minimum, int maximum);
    int rangeMinimum() const { return m_minimum; }
    int rangeMaximum() const { return m_maximum; }

    // Digits typed on a physical keyboard go straight into the text (password fields).
    void setDirectDigits(bool direct) { m_directDigits = direct; }
    bool directDigits() const { return m_directDigits; }

    // The keypad this field last opened, if it still exists.
    QWidget *keypad() const { return m_keypad; }

    // A key of the keypad: replace starts the text afresh.
    virtual void insertKey(const QString &key, bool replace);
    // Backspace of the keypad; sets emptied when nothing is left, so the next key starts afresh.
    virtual void eraseKey(bool &emptied);

    // The field the keypads type into, null when none is active.
    static Edit *current();
    // The one numeric keypad currently open, null when none.
    static NumberKeyPad *openNumberKeyPad();
    // Closes and forgets the open numeric keypad.
    static void closeOpenNumberKeyPad();

signals:
    void sig_keyPress(int keyNum);
    void focusOut();

public slots:
    void SlotRange(const QString &text);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openKeypad();
    void placeKeypad(QWidget *keypad);

    const int m_inputFlags;
    QPointer<QWidget> m_keypad;
    QIntValidator *m_validator = nullptr;
    int m_minimum = -1;
    int m_maximum = -1;
    int m_keypadOpen = 0;
    bool m_directDigits = false;
};
