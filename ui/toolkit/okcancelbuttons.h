#pragma once

#include <QPushButton>

// The OK button of the boxes: "确定", white on blue, 135 x 60.
class OkButton : public QPushButton
{
    Q_OBJECT

public:
    explicit OkButton(QWidget *parent = nullptr);
};

// The Cancel button of the boxes: "取消", red on grey, 135 x 60.
class CancelButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CancelButton(QWidget *parent = nullptr);
};
