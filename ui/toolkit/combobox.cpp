/*
 * Combo box that takes no keyboard focus, emits clicked on every mouse press before the normal
 * handling, and swallows wheel events. setItemStyle builds a style sheet in which one height
 * argument sets both the drop-down and each list item. showPopup copies the box's font onto the
 * list each time the list opens.
 */
#include "ui/toolkit/combobox.h"

#include "ui/toolkit/toolkitlook.h"

#include <QListView>
#include <QWheelEvent>

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent)
{
    ToolkitLook::ensureResources();
    // A list view of its own, so that the item height of the style applies.
    setView(new QListView(this));
    setFocusPolicy(Qt::NoFocus);
}

void ComboBox::setItemStyle(int itemHeight)
{
    // Both %1 placeholders take itemHeight. For example, 40 gives a 40-pixel drop-down area and
    // 40-pixel list items.
    setStyleSheet(
            QStringLiteral(
                    "QComboBox{background-color: white;color: black;border: 1px solid #CCCCCC;"
                    "border-radius: 4px;padding-left: 8px;font-family: SimHei;}"
                    "QComboBox::drop-down{subcontrol-origin: padding;subcontrol-position: "
                    "top right;width: 30px;height: %1px;border: none;}"
                    "QComboBox::down-arrow{image: url(:/down-arrow.png);width: 15px;height: 12px;}"
                    "QComboBox QAbstractItemView{background-color: white;color: black;"
                    "outline: 0px;}"
                    "QComboBox QAbstractItemView::item{height: %1px;background-color: white;"
                    "color: black;}"
                    "QComboBox QAbstractItemView::item:hover, "
                    "QComboBox QAbstractItemView::item:selected{background-color: #E8F1FD;"
                    "color: black;}")
                    .arg(itemHeight));
}

void ComboBox::showPopup()
{
    // The list reads in the box's own size, as large as a finger needs.
    view()->setFont(font());
    QComboBox::showPopup();
}

void ComboBox::mousePressEvent(QMouseEvent *event)
{
    // Emitted before the base handler runs, so the owner hears of the touch before the popup
    // opens.
    emit clicked();
    QComboBox::mousePressEvent(event);
}

void ComboBox::wheelEvent(QWheelEvent *event)
{
    // The base handler is never called, so the wheel cannot change the selection. Accepting the
    // event also keeps it from reaching a parent.
    event->accept();
}
