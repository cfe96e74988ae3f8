#pragma once

#include <QComboBox>

// The selection box of the screens: tells its owner when it is touched, and ignores the wheel
// so that a stray turn never changes a setting.
class ComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ComboBox(QWidget *parent = nullptr);

    // The white rounded look, with list items itemHeight pixels high.
    void setItemStyle(int itemHeight);
    void showPopup() override;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
