/*
 * Builds the alarm review column: two buttons of fixed height stacked below a top margin, with a
 * stretch under them, whose clicks are passed on as sigReCheck and sigHelp. The buttons carry the
 * same object names as the area editor's re-check and help buttons.
 */
#include "ui/alarmreviewmenu.h"

#include "base/messagecatalogue.h"

#include <QPushButton>
#include <QVBoxLayout>

AlarmReviewMenu::AlarmReviewMenu(QWidget *parent)
    : QWidget(parent), m_reCheck(new QPushButton(::text(Msg::Redetected), this)),
      m_help(new QPushButton(::text(Msg::Help), this))
{
    setObjectName(QStringLiteral("alarmReviewMenu"));
    // Without this attribute a plain QWidget subclass does not paint the style sheet's background.
    setAttribute(Qt::WA_StyledBackground);
    // The main menu's look, so that the column does not jump when the alarm switches pages.
    setStyleSheet(QStringLiteral(
            "AlarmReviewMenu { background: #262E34; }"
            "QPushButton { background: #2687F2; color: white; border: none; border-radius: 4px;"
            " font-family: SimHei; font-size: 22px; }"
            "QPushButton:pressed { background: #FFC107; }"));
    m_reCheck->setObjectName(QStringLiteral("pCButtonReCheck"));
    m_help->setObjectName(QStringLiteral("pCButtonHelp"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 94, 6, 6);
    layout->setSpacing(8);
    for (QPushButton *button : {m_reCheck, m_help}) {
        button->setFixedHeight(72);
        layout->addWidget(button);
    }
    layout->addStretch();
    connect(m_reCheck, &QPushButton::clicked, this, &AlarmReviewMenu::sigReCheck);
    connect(m_help, &QPushButton::clicked, this, &AlarmReviewMenu::sigHelp);
}
