#pragma once

#include <QPushButton>

// The OK button of the boxes: "确定", white on blue, 135 x 60.
class okbtn : public QPushButton
{
    Q_OBJECT

public:
    explicit okbtn(QWidget *parent = nullptr);
};

// The Cancel button of the boxes: "取消", red on grey, 135 x 60.
class cancelbtn : public QPushButton
{
    Q_OBJECT

public:
    explicit cancelbtn(QWidget *parent = nullptr);
};
