#pragma once

#include <QAbstractSlider>

class ColorButton;
class Edit;

// The parameter slider of the area editor: caption (the object name), value box, "- 1", the
// track and "+ 1". The handle is dragged with a finger; a touch on the value box opens a numeric
// keypad whose keys move the slider as they are typed.
class Slider : public QAbstractSlider
{
    Q_OBJECT

public:
    Slider(const QString &caption, int minimum, int maximum, int pageStep, int value,
           QWidget *parent = nullptr);

    int trackWidth() const { return m_trackWidth; }
    int travel() const { return m_travel; }
    int handleX() const { return m_handleX; }
    Edit *entryField() const { return m_entry; }

public slots:
    void Add();
    void Sub();
    void SetText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int filledWidth() const;
    void updateLayout();

    int m_dragX = -1;
    int m_trackWidth = 0;
    int m_trackMargin = 0;
    int m_travel = 0;
    int m_handleX = 0;
    ColorButton *m_plus = nullptr;
    ColorButton *m_minus = nullptr;
    Edit *m_entry = nullptr;
};
