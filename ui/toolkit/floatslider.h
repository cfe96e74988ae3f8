#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;
class QTimer;

// The zoom slider of the camera views: a green value label, the slider and a button that hides
// it. The slider returns to its minimum 30 s after its last movement.
class FloatSlider : public QWidget
{
    Q_OBJECT

public:
    explicit FloatSlider(QWidget *parent = nullptr);

    float value() const { return m_value; }
    float scale() const { return m_scale; }
    void setScale(float scale) { m_scale = scale; }
    void setRange(int minimum, int maximum);

    QSlider *slider() const { return m_slider; }
    QLabel *valueLabel() const { return m_label; }
    QTimer *returnTimer() const { return m_timer; }

signals:
    void updateValue(float value);

public slots:
    void updateLabel(int intValue);
    void resetToMinimum();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void toggleSlider();
    void updateLayout();

    float m_value = 1.0f;
    float m_scale = 1.0f;
    QLabel *m_label = nullptr;
    QPushButton *m_hideButton = nullptr;
    QSlider *m_slider = nullptr;
    QTimer *m_timer = nullptr;
};
