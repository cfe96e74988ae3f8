/*
 * Builds a frameless dialog with a 60-pixel title bar over a content widget that takes the rest of
 * the height. The title bar holds the title and a confirm button. Nothing is drawn in code: the
 * widgets carry object names (titleBar, labtitle, okBtn, contentWgt) that the rules from darkStyle
 * and seeThroughStyle select. A press on the confirm button goes through the virtual acceptDialog,
 * so a derived dialog can commit its pages before the dialog is accepted.
 */
#include "ui/toolkit/ccomp_dialogframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CComp_DialogFrame::CComp_DialogFrame(const QString &title, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_title(title)
{
    qInfo("open dialog:%s", qUtf8Printable(title));
    setMinimumSize(1000, 800);
    // Nothing of its own is painted: the style sheet alone gives the frame its background.
    setAttribute(Qt::WA_TranslucentBackground);
    // WA_StyledBackground, set here and on each named plain QWidget below, lets the style sheet's
    // background-color rules paint widgets that would otherwise ignore them.
    setAttribute(Qt::WA_StyledBackground);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("titleBar"));
    m_titleBar->setAttribute(Qt::WA_StyledBackground);
    m_titleBar->setFixedHeight(60);
    auto *titleLayout = new QHBoxLayout(m_titleBar);
    titleLayout->setContentsMargins(8, 0, 0, 0);
    m_titleLabel = new QLabel(title, m_titleBar);
    m_titleLabel->setObjectName(QStringLiteral("labtitle"));
    m_titleLabel->setFixedHeight(60);
    m_confirm = new QPushButton(QObject::tr("确定"), m_titleBar);
    m_confirm->setObjectName(QStringLiteral("okBtn"));
    m_confirm->setFixedSize(120, 60);
    titleLayout->addWidget(m_titleLabel);
    titleLayout->addStretch();
    titleLayout->addWidget(m_confirm);
    // Connected to pressed rather than clicked, so the dialog accepts as soon as the button goes
    // down, not on release.
    connect(m_confirm, &QPushButton::pressed, this, &CComp_DialogFrame::acceptDialog);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("contentWgt"));
    m_content->setAttribute(Qt::WA_StyledBackground);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // Only the bottom keeps a margin of 5 pixels, so the title bar touches the top and both sides
    // of the dialog.
    layout->setContentsMargins(0, 0, 0, 5);
    layout->addWidget(m_titleBar);
    // Stretch factor 1 gives the content every pixel of height beyond the fixed 60-pixel title
    // bar.
    layout->addWidget(m_content, 1);
}

void CComp_DialogFrame::acceptDialog()
{
    accept();
}

QString CComp_DialogFrame::darkStyle(const QString &extra)
{
    // The caller's extra text is appended after the built-in rules, so an extra rule with the same
    // selector comes later and wins over the dark default.
    return QStringLiteral("CComp_DialogFrame{background-color: #1E1E1E;}"
                          "QWidget#titleBar{background-color: rgb(80, 80, 80);}"
                          "QWidget#contentWgt{background-color: #1E1E1E;}"
                          "QLabel#labtitle{color: white;font-family: SimHei;font-size: 32px;}"
                          "QTabBar::tab{background-color: rgb(110, 110, 110);color: white;"
                          "font-family: SimHei;font-size: 24px;min-width: 160px;min-height: 50px;}"
                          "QTabBar::tab:selected{background-color: #2687F2;}"
                          "QTabWidget::pane{background-color: #1E1E1E;border: none;}"
                          "QTabWidget > QWidget > QWidget{background-color: #1E1E1E;}"
                          "QPushButton{background-color: #3498DB;color: white;font-family: SimHei;"
                          "font-size: 24px;border-radius: 4px;}"
                          "QPushButton:pressed{background-color: #FFC107;}"
                          "QLabel{color: white;font-family: SimHei;font-size: 26px;}")
            + extra;
}

QString CComp_DialogFrame::seeThroughStyle(const QString &extra)
{
    // The transparency rule is passed as darkStyle's extra, so it follows the dark backgrounds and
    // overrides them for the listed selectors. The caller's own extra comes last of all and can
    // override both.
    return darkStyle(QStringLiteral("QWidget#titleBar, QLabel#labtitle, QPushButton#okBtn, "
                                    "QWidget#contentWgt, "
                                    "QTabBar, QTabBar::tab, QTabWidget::pane"
                                    "{background-color: transparent;}")
                     + extra);
}
