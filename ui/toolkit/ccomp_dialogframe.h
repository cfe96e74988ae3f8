#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The frame of the large settings dialogs: a title bar with the title and "确定", and a content
// area for the dialog's pages. The frame paints nothing itself; the style sheet decides the look.
class CComp_DialogFrame : public QDialog
{
    Q_OBJECT

public:
    explicit CComp_DialogFrame(const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QWidget *titleBar() const { return m_titleBar; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QPushButton *confirmButton() const { return m_confirm; }
    QWidget *contentWidget() const { return m_content; }

    // The dark look of the settings dialogs, with extra style text appended.
    static QString darkStyle(const QString &extra = QString());
    // The dark look with title bar, title, confirm button and tab bar see-through.
    static QString seeThroughStyle(const QString &extra = QString());

public slots:
    // The confirm button: a derived dialog commits its pages here.
    virtual void acceptDialog();

private:
    QString m_title;
    QWidget *m_titleBar = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPushButton *m_confirm = nullptr;
    QWidget *m_content = nullptr;
};
