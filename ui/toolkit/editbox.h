#pragma once

#include <QWidget>

class ColorButton;
class EditParam;
class QLabel;

// The number box of the settings screens: a yellow caption, steps of -5, -1, +1 and +5 and the
// touch field between them. The box stores an integer; with a divisor above 1 it shows
// value / divisor as a decimal and its steps read in the same unit (- 0.5 ... + 0.5 for 10).
class EditBox : public QWidget
{
    Q_OBJECT

public:
    EditBox(const QString &label, int minimum, int maximum, QWidget *parent = nullptr,
            int divisor = 1, const QString &unit = QString());

    int value() const { return m_value; }
    // Stores value, clamps it to the range, shows it and emits valueChanged.
    void setValue(int value);
    // Shows the stored value again, without clamping or signal.
    void setValue();
    // Stores value only.
    void setInputValue(int value) { m_value = value; }

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int divisor() const { return m_divisor; }
    // 0 shows the value as an integer, 2 as value / divisor.
    int getType() const { return m_displayType; }

    // 0 is kept although it lies below the minimum ("off" settings).
    void setZeroAllowed(bool allowed) { m_zeroAllowed = allowed; }
    bool zeroAllowed() const { return m_zeroAllowed; }

    void setText(const QString &label);
    void setSampleShow();
    void setLabelColor(const QColor &color);

    EditParam *field() const { return m_field; }

signals:
    void valueChanged(int value);

public slots:
    void AddOne() { step(1); }
    void SubOne() { step(-1); }
    void AddFive() { step(5); }
    void SubFive() { step(-5); }
    void keyBoardValue(int key);
    void CheckRange();

private:
    void step(int delta);
    QString shown() const;

    QLabel *m_label = nullptr;
    int m_minimum;
    int m_maximum;
    int m_value = 0;
    bool m_zeroAllowed = false;
    int m_divisor;
    int m_displayType;
    EditParam *m_field = nullptr;
    QList<ColorButton *> m_stepButtons;
};
