/*
 * Lets the user pick a date and a time and hands them to the owner as one QDateTime. Calendar
 * clicks reach addDate, which stores the date in m_date and writes it into the date field. The
 * time is read from the time field's text only when confirm is pressed. acceptDialog either
 * refuses with a message or emits sendModifyTime and closes the dialog.
 */
#include "ui/toolkit/modifytimewidget.h"

#include "base/clock.h"
#include "ui/toolkit/calendarwidget.h"
#include "ui/toolkit/datetimefield.h"
#include "ui/toolkit/questionbox.h"
#include "ui/toolkit/toolkitlook.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

modifyTimeWidget::modifyTimeWidget(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_date(Clock::today())
{
    setObjectName(QStringLiteral("modifyDateTimeWidget"));
    setFixedSize(420, 480);
    setStyleSheet(QStringLiteral("QDialog#modifyDateTimeWidget{background-color: white;}"
                                 "QWidget#dateWgt{background-color: white;border-top: 1px solid "
                                 "black;border-bottom: 1px solid black;}"));

    m_dateField = new DateTimeField(DateTimeField::DateField, this);
    m_dateField->setPlaceholderText(QObject::tr("修改日期"));
    m_dateField->setText(m_date.toString(QStringLiteral("yyyy-MM-dd")));
    m_timeField = new DateTimeField(DateTimeField::TimeField, this);
    m_timeField->setPlaceholderText(QObject::tr("修改时间"));
    // Prefills the time field with the current time.
    m_timeField->addTime(Clock::now().time());
    for (DateTimeField *field : {m_dateField, m_timeField})
        field->setFixedSize(135, 30);
    auto *topLayout = new QHBoxLayout;
    topLayout->setContentsMargins(10, 15, 10, 15);
    topLayout->setSpacing(0);
    topLayout->addWidget(m_dateField);
    topLayout->addSpacing(40);
    topLayout->addWidget(m_timeField);
    topLayout->addStretch();

    auto *calendarArea = new QWidget(this);
    calendarArea->setObjectName(QStringLiteral("dateWgt"));
    calendarArea->setAttribute(Qt::WA_StyledBackground);
    calendarArea->setFixedHeight(320);
    m_calendar = new CalendarWidget(calendarArea);
    // The calendar's 316 px height plus the area's 2 px top and bottom margins fill the area's
    // fixed 320 px.
    m_calendar->setFixedSize(400, 316);
    m_calendar->setDate(m_date);
    auto *calendarLayout = new QHBoxLayout(calendarArea);
    calendarLayout->setContentsMargins(0, 2, 0, 2);
    calendarLayout->addWidget(m_calendar, 0, Qt::AlignCenter);

    m_clear = new QPushButton(QObject::tr("清空"), this);
    m_clear->setStyleSheet(QStringLiteral("QPushButton{color: #2687F2;border: none;"
                                          "background-color: transparent;}"));
    m_confirm = new QPushButton(QObject::tr("确定"), this);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton{color: black;border: none;"
                                            "background-color: transparent;}"));
    for (QPushButton *button : {m_clear, m_confirm}) {
        button->setFixedHeight(30);
        button->setFont(ToolkitLook::font(13));
    }
    auto *bottomLayout = new QHBoxLayout;
    bottomLayout->setSpacing(20);
    bottomLayout->setContentsMargins(0, 0, 20, 0);
    bottomLayout->addStretch();
    bottomLayout->addWidget(m_clear);
    bottomLayout->addWidget(m_confirm);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(0);
    layout->addLayout(topLayout);
    layout->addWidget(calendarArea);
    layout->addStretch();
    layout->addLayout(bottomLayout);

    // QCalendarWidget emits clicked only for user clicks, not for setDate, so the initial date is
    // written into the field by the constructor.
    connect(m_calendar, &QCalendarWidget::clicked, this, &modifyTimeWidget::addDate);
    connect(m_clear, &QPushButton::clicked, this, &modifyTimeWidget::clearAll);
    connect(m_confirm, &QPushButton::clicked, this, &modifyTimeWidget::acceptDialog);
}

void modifyTimeWidget::addDate(const QDate &date)
{
    m_date = date;
    m_dateField->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
}

void modifyTimeWidget::clearAll()
{
    m_dateField->clearValue();
    m_timeField->clearValue();
}

void modifyTimeWidget::acceptDialog()
{
    // Closes any open field picker before the time field's text is read.
    DateTimeField::closeOpenPicker();
    // The text must match "hh:mm:ss" exactly: "08:30:00" parses, while "8:30" or an empty field
    // gives an invalid time.
    const QTime time = QTime::fromString(m_timeField->text(), QStringLiteral("hh:mm:ss"));
    if (!time.isValid()) {
        // A date without a time would set the clock to midnight of that day.
        QuestionBox::ask(QObject::tr("请选择时间！"), QuestionBox::OkOnly, this);
        return;
    }
    // The date comes from m_date, the last calendar click or today, not from the date field's
    // text.
    emit sendModifyTime(QDateTime(m_date, time));
    // The signal goes out before the dialog closes, so its receivers run while the dialog is still
    // open.
    accept();
}
