/*
 * Replaces the calendar's own navigation bar with a top bar: arrow buttons that page the months
 * and a label showing the chosen date, which is kept in m_date. A touched day goes through
 * setDate, and a page change goes through setNextDate, which moves the chosen day onto the new
 * month. Both end in choose, which updates m_date and the label, and then select that date in the
 * view.
 */
#include "ui/toolkit/calendarwidget.h"

#include "base/clock.h"
#include "base/globals.h"
#include "ui/toolkit/toolkitlook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

CalendarWidget::CalendarWidget(QWidget *parent) : QCalendarWidget(parent)
{
    ToolkitLook::ensureResources();
    // Day and month names in the operator's language rather than the machine's.
    static const QLocale kLocales[] = {QLocale(QLocale::Chinese, QLocale::China),
                                       QLocale(QLocale::English, QLocale::UnitedStates),
                                       QLocale(QLocale::Chinese, QLocale::Taiwan),
                                       QLocale(QLocale::Japanese, QLocale::Japan)};
    // A languageIndex outside the four locales falls back to the first one.
    setLocale(kLocales[languageIndex >= 0 && languageIndex < 4 ? languageIndex : 0]);
    setFirstDayOfWeek(Qt::Sunday);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setNavigationBarVisible(false);
    setStyleSheet(QStringLiteral(
            "QTableView{background-color: white;border: none;selection-background-color: "
            "#2687F2;selection-color: white;}"
            "QWidget#CalendarTopWidget{background-color: white;}"
            "QLabel#dateLabel{color: black;font-family: SimHei;font-size: 18px;}"
            "QToolButton{border: none;background-color: transparent;}"
            "QToolButton#prevBtn{image: url(:/Arrow2Left.png);}"
            "QToolButton#prevBtn:hover{image: url(:/Arrow2Left_hovered.png);}"
            "QToolButton#nextBtn{image: url(:/Arrow2Right.png);}"
            "QToolButton#nextBtn:hover{image: url(:/Arrow2Right_hovered.png);}"));

    QTextCharFormat dayFormat;
    dayFormat.setForeground(QColor(51, 51, 51));
    dayFormat.setBackground(Qt::white);
    dayFormat.setFont(ToolkitLook::font(12));
    setHeaderTextFormat(dayFormat);
    // Every weekday gets the same format as the header, so weekends are not drawn differently.
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        setWeekdayTextFormat(Qt::DayOfWeek(day), dayFormat);

    auto *topBar = new QWidget(this);
    topBar->setObjectName(QStringLiteral("CalendarTopWidget"));
    topBar->setAttribute(Qt::WA_StyledBackground);
    topBar->setFixedHeight(50);
    m_previous = new QToolButton(topBar);
    m_previous->setObjectName(QStringLiteral("prevBtn"));
    m_next = new QToolButton(topBar);
    m_next->setObjectName(QStringLiteral("nextBtn"));
    for (QToolButton *button : {m_previous, m_next}) {
        button->setFixedSize(24, 24);
        button->setFocusPolicy(Qt::NoFocus);
    }
    m_dateLabel = new QLabel(topBar);
    m_dateLabel->setObjectName(QStringLiteral("dateLabel"));
    m_dateLabel->setAlignment(Qt::AlignCenter);

    auto *topLayout = new QHBoxLayout(topBar);
    topLayout->setContentsMargins(12, 0, 12, 0);
    topLayout->setSpacing(4);
    topLayout->addStretch();
    topLayout->addWidget(m_previous);
    topLayout->addSpacing(40);
    topLayout->addWidget(m_dateLabel);
    topLayout->addSpacing(40);
    topLayout->addWidget(m_next);
    topLayout->addStretch();
    // The top bar is placed above the day table only when the calendar's layout is a vertical box.
    if (auto *calendarLayout = qobject_cast<QVBoxLayout *>(layout()))
        calendarLayout->insertWidget(0, topBar);

    connect(m_previous, &QToolButton::clicked, this, &QCalendarWidget::showPreviousMonth);
    connect(m_next, &QToolButton::clicked, this, &QCalendarWidget::showNextMonth);
    connect(this, &QCalendarWidget::clicked, this, &CalendarWidget::setDate);
    connect(this, &QCalendarWidget::currentPageChanged, this, &CalendarWidget::setNextDate);

    // Called after the connections, so m_date and the label start on today.
    setDate(Clock::today());
}

void CalendarWidget::setDate(const QDate &date)
{
    // Chosen first: a page change that follows keeps this day of the month (a touch on a day of
    // the next or previous month turns the page before it reports the day).
    choose(date);
    setSelectedDate(date);
}

void CalendarWidget::setNextDate()
{
    const QDate firstShown(yearShown(), monthShown(), 1);
    // Example: with day 31 chosen, paging to a 30-day month selects day 30. With no valid date
    // chosen yet, the first of the month is used.
    const int day = m_date.isValid() ? m_date.day() : 1;
    const QDate date(firstShown.year(), firstShown.month(), qMin(day, firstShown.daysInMonth()));
    choose(date);
    setSelectedDate(date);
}

void CalendarWidget::choose(const QDate &date)
{
    m_date = date;
    m_dateLabel->setText(date.toString(QObject::tr("yyyy年MM月dd日")));
}
