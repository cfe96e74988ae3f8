/*
 * Range dialog with two calendars and four fields. A click on a calendar stores that date and
 * shows it in the matching date field, and the time fields open their own pickers. Confirming
 * combines each stored date with its field's time and fills any missing side from the clock. It
 * checks the order, emits sendDateTime and accepts. A file-wide guarded pointer records the open
 * range dialog. The overridden done clears that record and closes any open time picker; QDialog's
 * accept and reject both reach done.
 */
#include "ui/toolkit/datetimewidget.h"

#include "base/clock.h"
#include "ui/toolkit/calendarwidget.h"
#include "ui/toolkit/datetimefield.h"
#include "ui/toolkit/questionbox.h"
#include "ui/toolkit/toolkitlook.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPointer<DateTimeWidget> &openRangeDialog()
{
    static QPointer<DateTimeWidget> open;
    return open;
}

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QFrame *line(QFrame::Shape shape, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(shape);
    frame->setStyleSheet(QStringLiteral("color: #DDDDDD;"));
    return frame;
}

} // namespace

DateTimeWidget::DateTimeWidget(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    ToolkitLook::ensureResources();
    // Registered in the constructor, so openDialog returns the dialog even before it is shown. A
    // newer dialog replaces the record of an older one.
    openRangeDialog() = this;
    setObjectName(QStringLiteral("dateTimeWidget"));
    setFixedSize(860, 540);
    setStyleSheet(QStringLiteral("QDialog#dateTimeWidget{background-color: white;}"
                                 "QLabel{color: black;}"));

    // placeholder must be a literal marked with QT_TRANSLATE_NOOP in the "QObject" context, so
    // that QObject::tr finds its translation at run time.
    auto makeField = [this](int kind, const char *placeholder) {
        auto *field = new DateTimeField(kind, this);
        field->setPlaceholderText(QObject::tr(placeholder));
        field->setFixedSize(150, 30);
        field->setFont(ToolkitLook::font(13));
        return field;
    };
    m_fromDateField = makeField(DateTimeField::DateField, QT_TRANSLATE_NOOP("QObject", "开始日期"));
    m_fromTimeField = makeField(DateTimeField::TimeField, QT_TRANSLATE_NOOP("QObject", "开始时间"));
    m_toDateField = makeField(DateTimeField::DateField, QT_TRANSLATE_NOOP("QObject", "结束日期"));
    m_toTimeField = makeField(DateTimeField::TimeField, QT_TRANSLATE_NOOP("QObject", "结束时间"));

    auto *topBar = new QWidget(this);
    topBar->setObjectName(QStringLiteral("topbar"));
    // 840 is the dialog's 860-pixel width minus the layout's 10-pixel left and right margins.
    topBar->setFixedSize(840, 60);
    auto *arrow = new QLabel(QStringLiteral(">"), topBar);
    arrow->setFixedSize(20, 30);
    arrow->setAlignment(Qt::AlignCenter);
    auto *topLayout = new QHBoxLayout(topBar);
    topLayout->setSpacing(10);
    topLayout->setContentsMargins(10, 15, 10, 15);
    topLayout->addWidget(m_fromDateField);
    topLayout->addWidget(m_fromTimeField);
    topLayout->addWidget(arrow);
    topLayout->addWidget(m_toDateField);
    topLayout->addWidget(m_toTimeField);
    topLayout->addStretch();

    auto *middle = new QWidget(this);
    middle->setObjectName(QStringLiteral("dateWgt"));
    // The two 400-pixel calendars leave 40 pixels, which the vertical line and the two stretches
    // share.
    middle->setFixedSize(840, 400);
    m_fromCalendar = new CalendarWidget(middle);
    m_toCalendar = new CalendarWidget(middle);
    m_fromCalendar->setFixedSize(400, 400);
    m_toCalendar->setFixedSize(400, 400);
    auto *middleLayout = new QHBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(0);
    middleLayout->addWidget(m_fromCalendar);
    middleLayout->addStretch();
    middleLayout->addWidget(line(QFrame::VLine, middle));
    middleLayout->addStretch();
    middleLayout->addWidget(m_toCalendar);

    auto *bottomBar = new QWidget(this);
    bottomBar->setObjectName(QStringLiteral("bottombar"));
    bottomBar->setFixedSize(840, 50);
    m_clear = new QPushButton(QObject::tr("清空"), bottomBar);
    m_clear->setStyleSheet(QStringLiteral("QPushButton{color: #2687F2;border: none;"
                                          "background-color: transparent;}"));
    m_confirm = new QPushButton(QObject::tr("确定"), bottomBar);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton{color: black;border: none;"
                                            "background-color: transparent;}"));
    for (QPushButton *button : {m_clear, m_confirm}) {
        button->setFixedHeight(30);
        button->setFont(ToolkitLook::font(13));
    }
    auto *bottomLayout = new QHBoxLayout(bottomBar);
    bottomLayout->setSpacing(20);
    bottomLayout->setContentsMargins(0, 20, 20, 0);
    bottomLayout->addStretch();
    bottomLayout->addWidget(m_clear);
    bottomLayout->addWidget(m_confirm);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(10, 0, 10, 10);
    layout->addWidget(topBar);
    layout->addWidget(line(QFrame::HLine, this));
    layout->addWidget(middle);
    layout->addWidget(line(QFrame::HLine, this));
    layout->addWidget(bottomBar);

    m_close = new QPushButton(this);
    // Placed outside the layout: at x 835 in an 860-pixel dialog, the 20-pixel button ends 5
    // pixels from the right edge. raise keeps it above the top bar, which covers the same area.
    m_close->setGeometry(835, 5, 20, 20);
    m_close->setIcon(QIcon(QStringLiteral(":/Close.png")));
    m_close->setIconSize(QSize(12, 12));
    m_close->setStyleSheet(QStringLiteral("QPushButton{background-color: #F24C3F;border: none;"
                                          "border-radius: 10px;}"));
    m_close->raise();

    connect(m_fromCalendar, &QCalendarWidget::clicked, this, &DateTimeWidget::addFromDate);
    connect(m_toCalendar, &QCalendarWidget::clicked, this, &DateTimeWidget::addToDate);
    connect(m_clear, &QPushButton::clicked, this, &DateTimeWidget::clearAll);
    connect(m_confirm, &QPushButton::clicked, this, &DateTimeWidget::setDateTime);
    connect(m_close, &QPushButton::clicked, this, &DateTimeWidget::rejectDialog);
}

DateTimeWidget *DateTimeWidget::openDialog()
{
    return openRangeDialog();
}

void DateTimeWidget::setRange(const QDateTime &from, const QDateTime &to)
{
    // An invalid side is skipped entirely, so its fields and stored date keep whatever they held
    // before.
    if (from.isValid()) {
        m_fromCalendar->setDate(from.date());
        // The stored date and the field text are set here because setDateTime reads m_fromDate,
        // not the calendar.
        addFromDate(from.date());
        m_fromTimeField->addTime(from.time());
    }
    if (to.isValid()) {
        m_toCalendar->setDate(to.date());
        addToDate(to.date());
        m_toTimeField->addTime(to.time());
    }
}

void DateTimeWidget::addFromDate(const QDate &date)
{
    m_fromDate = date;
    m_fromDateField->setText(date.toString(kDateFormat));
}

void DateTimeWidget::addToDate(const QDate &date)
{
    m_toDate = date;
    m_toDateField->setText(date.toString(kDateFormat));
}

void DateTimeWidget::clearAll()
{
    // What is cleared on screen is cleared for the search too.
    m_fromDate = QDate();
    m_toDate = QDate();
    for (DateTimeField *field : {m_fromDateField, m_fromTimeField, m_toDateField, m_toTimeField})
        field->clearValue();
}

void DateTimeWidget::setDateTime()
{
    // The dates come from the stored members and the times from the time fields. A side that ends
    // up invalid is replaced below.
    QDateTime from(m_fromDate, m_fromTimeField->time());
    QDateTime to(m_toDate, m_toTimeField->time());
    const QDateTime now = Clock::now();
    // With nothing picked, the range becomes now minus 24 hours up to now.
    if (!to.isValid())
        to = now;
    if (!from.isValid())
        from = now.addDays(-1);
    // An equal start and end also counts as out of order.
    if (from >= to) {
        // When ask returns true, the dialog stays open with the operator's fields unchanged.
        // Otherwise the range falls back to the last day and is sent.
        if (QuestionBox::ask(QObject::tr("日期检索错误!\n是否重新检索"), QuestionBox::OkCancel,
                             this))
            return;
        from = now.addDays(-1);
        to = now;
    }
    // Stored before emitting, so fromDateTime and toDateTime report the range just sent.
    m_from = from;
    m_to = to;
    emit sendDateTime(from, to);
    DateTimeField::closeOpenPicker();
    accept();
}

void DateTimeWidget::rejectDialog()
{
    reject();
}

void DateTimeWidget::done(int result)
{
    DateTimeField::closeOpenPicker();
    // The record is cleared only when it points at this dialog, so closing an older dialog does
    // not forget a newer one.
    if (openRangeDialog() == this)
        openRangeDialog() = nullptr;
    QDialog::done(result);
}

void DateTimeWidget::mousePressEvent(QMouseEvent *event)
{
    // A press on the dialog itself, outside any child that takes the press, closes an open time
    // picker.
    DateTimeField::closeOpenPicker();
    QDialog::mousePressEvent(event);
}
