/*
 * Stacks the main menu at index 0 and a replaceable editor menu at index 1, and the display mode
 * picks which page is shown.
 */
#include "ui/menubtnwidget.h"

#include "ui/main_menubtnwidget.h"

MenuBtnWidget::MenuBtnWidget(QWidget *parent)
    : QStackedWidget(parent), m_mainMenu(new Main_MenuBtnWidget(this)),
      m_editorMenu(new QWidget(this))
{
    addWidget(m_mainMenu);
    addWidget(m_editorMenu);
    setFixedWidth(m_mainMenu->width());
}

void MenuBtnWidget::setEditorMenu(QWidget *menu)
{
    removeWidget(m_editorMenu);
    delete m_editorMenu;
    m_editorMenu = menu;
    // Removing first leaves one page, so inserting at 1 puts the new menu back as page 1.
    insertWidget(1, menu);
}

void MenuBtnWidget::setDisplayMode(int mode)
{
    setCurrentIndex(mode == 2 || mode == 3 ? 1 : 0);
}
