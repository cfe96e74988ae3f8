#pragma once

#include <QStackedWidget>

class Main_MenuBtnWidget;

// The menu column: page 0 the main menu, page 1 the area editor's menu once the editor
// provides one.
class MenuBtnWidget : public QStackedWidget
{
    Q_OBJECT

public:
    explicit MenuBtnWidget(QWidget *parent = nullptr);

    Main_MenuBtnWidget *mainMenu() const { return m_mainMenu; }
    // Installs the area editor's menu as page 1 (the column owns it from then on).
    void setEditorMenu(QWidget *menu);
    QWidget *editorMenu() const { return m_editorMenu; }
    // Modes 2 and 3 show the editor's menu, the others the main menu.
    void setDisplayMode(int mode);

private:
    Main_MenuBtnWidget *m_mainMenu;
    QWidget *m_editorMenu;
};
