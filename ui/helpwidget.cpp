/*
 * Shows help pages as scaled images, one at a time, under a grey strip of four buttons at the
 * top-left. openAt reloads the page list for the current language, sizes the viewer to its parent
 * and shows the requested page. Previous and next wrap around the list, and a resize rescales the
 * current page. The widget starts hidden, and Return only hides it again.
 */
#include "ui/helpwidget.h"

#include "base/globals.h"
#include "base/messagecatalogue.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

HelpWidget::HelpWidget(QWidget *parent)
    : QWidget(parent), m_image(new QLabel(this)), m_strip(new QWidget(this))
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("HelpWidget { background: #353D45; }"));
    m_image->setAlignment(Qt::AlignCenter);
    m_strip->setGeometry(0, 0, 630, 70);
    m_strip->setAttribute(Qt::WA_StyledBackground);
    m_strip->setStyleSheet(
            QStringLiteral("QWidget { background: grey; }"
                           "QPushButton { background: #2687F2; color: white; border: none;"
                           " font-family: SimHei; font-size: 20px; }"
                           "QPushButton:pressed { background: #FFC107; }"));
    // Each caption is paired with the slot its button calls. Buttons are placed 155 pixels apart
    // from x=10, so the fourth ends at 10+3*155+145=620, inside the 630-wide strip.
    const struct
    {
        Msg::Entry caption;
        void (HelpWidget::*slot)();
    } buttons[] = {{Msg::PreviousStep, &HelpWidget::SlotLast},
                   {Msg::NextStep, &HelpWidget::SlotNext},
                   {Msg::AlarmOperation, &HelpWidget::SlotAlarm},
                   {Msg::Return, &HelpWidget::SlotReturn}};
    int x = 10;
    for (const auto &entry : buttons) {
        auto *button = new QPushButton(::text(entry.caption), m_strip);
        button->setGeometry(x, 10, 145, 50);
        connect(button, &QPushButton::clicked, this, entry.slot);
        x += 155;
    }
    hide();
}

QString HelpWidget::folderFor(int language)
{
    return language == 0 ? QStringLiteral("./help/") : QStringLiteral("./help-en/");
}

void HelpWidget::loadPages(const QString &folder)
{
    const QDir dir(folder);
    m_pages.clear();
    // Only the first kMaxPages (50) names are kept. Sorting is by text, so "10.png" comes before
    // "2.png". A missing folder gives an empty list.
    const QStringList names =
            dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name).mid(0, kMaxPages);
    for (const QString &name : names)
        m_pages << dir.filePath(name);
    // Resetting the index means a shorter new list can't leave m_current past its end.
    m_current = 0;
}

void HelpWidget::openAt(int page)
{
    // The pages are reloaded on every open so a language change takes effect without rebuilding
    // the widget.
    loadPages(folderFor(languageIndex));
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    showPage(page);
    show();
    raise();
}

void HelpWidget::showPage(int page)
{
    if (m_pages.isEmpty()) {
        m_image->clear();
        return;
    }
    // Out-of-range requests are clamped: with 4 pages, kAlarmPage 6 shows index 3, and -1 shows
    // index 0.
    m_current = qBound(0, page, m_pages.size() - 1);
    const QPixmap pixmap(m_pages.at(m_current));
    m_image->setPixmap(pixmap.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Stepping back from the first page goes to the last. With no pages, this does nothing.
void HelpWidget::SlotLast()
{
    if (!m_pages.isEmpty())
        showPage(m_current == 0 ? m_pages.size() - 1 : m_current - 1);
}

// Stepping on from the last page returns to the first: with 5 pages, index 4 goes to 0.
void HelpWidget::SlotNext()
{
    if (!m_pages.isEmpty())
        showPage(m_current + 1 == m_pages.size() ? 0 : m_current + 1);
}

void HelpWidget::SlotAlarm()
{
    showPage(kAlarmPage);
}

void HelpWidget::SlotReturn()
{
    hide();
}

void HelpWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_image->setGeometry(rect());
    // The image label covers the whole widget, so the button strip is raised to stay on top of it.
    m_strip->raise();
    if (!m_pages.isEmpty())
        showPage(m_current);
}
