/*
 * Builds the two fixed-size buttons of the boxes; each sets its caption, an object name and a
 * stylesheet, and they differ only in colours and the Cancel button's border.
 */
#include "ui/toolkit/okcancelbuttons.h"

OkButton::OkButton(QWidget *parent) : QPushButton(QObject::tr("确定"), parent)
{
    setObjectName(QStringLiteral("okButton"));
    setStyleSheet(QStringLiteral("QPushButton{width: 135px;height: 60px;background-color: #2687F2;"
                                 "color: #FFFFFF;font: 24px;border-radius: 4px;opacity: 1;}"));
    // Gives the button its 135 x 60 geometry even when it is placed with move rather than a
    // layout, as QuestionBox does.
    resize(135, 60);
}

CancelButton::CancelButton(QWidget *parent) : QPushButton(QObject::tr("取消"), parent)
{
    setObjectName(QStringLiteral("cancelButton"));
    setStyleSheet(QStringLiteral("QPushButton{width: 135px;height: 60px;background-color: #CCCCCC;"
                                 "color: #F24C3F;font: 24px;border-radius: 4px;opacity: 1;"
                                 "border: 1px solid #999999}"));
    resize(135, 60);
}
