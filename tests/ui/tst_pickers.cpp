/*
 * Exercises the date and time pickers with simulated taps, drags and wheel steps on shown widgets
 * while the clock is pinned to a fixed moment. touchDay finds a day cell of a calendar's shown
 * month and taps it, so calendar, range and time dialogs are driven the way a user would. The
 * shared static picker and dialog accessors let a test reach the popup that a tap opened, and
 * cleanup closes any picker left open and deletes the window so the next test starts without one.
 * Message boxes are answered ahead of time, and the system clock commands are recorded instead of
 * run.
 */
#include "base/clock.h"
#include "finger.h"
#include "recordingcommands.h"
#include "ui/toolkit/calendarwidget.h"
#include "ui/toolkit/datetimefield.h"
#include "ui/toolkit/datetimewidget.h"
#include "ui/toolkit/fromtimetotime.h"
#include "ui/toolkit/modifytimewidget.h"
#include "ui/toolkit/rollingboxy.h"
#include "ui/toolkit/rollingtime.h"
#include "ui/toolkit/systemclock.h"

#include <QLabel>
#include <QTableView>
#include <QToolButton>

namespace {

// Pinned as the current time, so dialogs that fall back to now give predictable values such as
// 14:07:09.
const QDateTime kNow(QDate(2024, 3, 15), QTime(14, 7, 9));

// Touches the day cell of the shown month that reads day.
bool touchDay(QCalendarWidget *calendar, int day)
{
    // The calendar's day grid is its table view; without one there is nothing to touch.
    auto *view = calendar->findChild<QTableView *>();
    if (!view)
        return false;
    QAbstractItemModel *model = view->model();
    // The page starts with the last days of the previous month; the shown month begins at the
    // first cell reading 1.
    bool shownMonth = false;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            const int number = model->data(cell).toInt();
            // Once a cell reading 1 is passed, the flag stays set, so the trailing days of the
            // next month come after the wanted day of a shown month.
            shownMonth = shownMonth || number == 1;
            if (shownMonth && number == day) {
                // Taps the centre of the cell in viewport coordinates, where the view takes its
                // mouse events.
                Finger::tap(view->viewport(), view->visualRect(cell).center());
                return true;
            }
        }
    }
    // Also reached when the shown month has no such day.
    return false;
}

} // namespace

class TestPickers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void calendarKeepsDayOfMonth_data();
    void calendarKeepsDayOfMonth();
    void rollingDrag_data();
    void rollingDrag();
    void rollingWheel_data();
    void rollingWheel();
    void timeFieldOpensPicker();
    void rangeStartEqualToEnd_data();
    void rangeStartEqualToEnd();
    void rangeWithoutTimes();
    void fromTimeToTimeTakesPickedRange();
    void timeDialogRefusesMissingTime();
    void timeDialogSendsChosenTime();
    void clockSetting();

private:
    // Owns the widget under test; resetting it deletes the widget left by the last test.
    std::unique_ptr<QWidget> m_window;
};

void TestPickers::initTestCase()
{
    Finger::useCjkFont();
    Clock::setNow(kNow);
}

void TestPickers::cleanup()
{
    // The open picker is held statically, so it is closed before the window goes to keep it from
    // leaking into the next test.
    DateTimeField::closeOpenPicker();
    m_window.reset();
}

void TestPickers::calendarKeepsDayOfMonth_data()
{
    QTest::addColumn<QDate>("chosen");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QDate>("expected");

    // The chosen day is clamped to the new month's length: 31 January becomes 29 February in 2024
    // and 28 February in 2023.
    QTest::newRow("31 January to 29 February in a leap year")
            << QDate(2024, 1, 31) << true << QDate(2024, 2, 29);
    QTest::newRow("31 January to 28 February") << QDate(2023, 1, 31) << true << QDate(2023, 2, 28);
    QTest::newRow("31 March back to 29 February")
            << QDate(2024, 3, 31) << false << QDate(2024, 2, 29);
    // When the day exists in the new month it is kept unchanged.
    QTest::newRow("15 May to 15 June") << QDate(2024, 5, 15) << true << QDate(2024, 6, 15);
}

void TestPickers::calendarKeepsDayOfMonth()
{
    QFETCH(QDate, chosen);
    QFETCH(bool, forward);
    QFETCH(QDate, expected);

    auto *calendar = new CalendarWidget;
    m_window.reset(calendar);
    calendar->setFixedSize(400, 400);
    calendar->setCurrentPage(chosen.year(), chosen.month());
    // Taps need the widget shown and active.
    QVERIFY(Finger::showActive(calendar));
    QSignalSpy clicked(calendar, &QCalendarWidget::clicked);

    QVERIFY(touchDay(calendar, chosen.day()));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(calendar->chosenDate(), chosen);
    // The label shows the chosen day in the year, month and day format.
    QCOMPARE(calendar->dateLabel()->text(), chosen.toString(QStringLiteral("yyyy年MM月dd日")));

    Finger::tap(forward ? calendar->nextButton() : calendar->previousButton());
    QCOMPARE(calendar->monthShown(), expected.month());
    QCOMPARE(calendar->chosenDate(), expected);
    QCOMPARE(calendar->selectedDate(), expected);
    QCOMPARE(calendar->dateLabel()->text(), expected.toString(QStringLiteral("yyyy年MM月dd日")));
}

void TestPickers::rollingDrag_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("dragBy"); // pixels, positive downwards
    QTest::addColumn<int>("expected");

    // The column is 200 high: an eighth is 25 pixels.
    QTest::newRow("down more than an eighth: previous value") << 30 << 30 << 29;
    QTest::newRow("up more than an eighth: next value") << 30 << -30 << 31;
    QTest::newRow("short drag down snaps back") << 30 << 20 << 30;
    QTest::newRow("short drag up snaps back") << 30 << -20 << 30;
    // Dragging past either end stays at the limit, 0 or 59.
    QTest::newRow("before the first value") << 0 << 60 << 0;
    QTest::newRow("after the last value") << 59 << -60 << 59;
    // An 80 pixel upward drag moves two values, from 30 to 32.
    QTest::newRow("a whole row and a bit more") << 30 << -80 << 32;
}

void TestPickers::rollingDrag()
{
    QFETCH(int, start);
    QFETCH(int, dragBy);
    QFETCH(int, expected);

    auto *column = new RollingBoxY(RollingBoxY::Minutes, 0, 59);
    m_window.reset(column);
    column->setFixedSize(50, 200);
    column->setValue(start);
    QVERIFY(Finger::showActive(column));
    QSignalSpy changed(column, &RollingBoxY::currentValueChanged);

    const QPoint from(25, 100);
    Finger::drag(column, from, from + QPoint(0, dragBy));
    QCOMPARE(column->readValue(), expected);
    // A drag that snaps back may send no change, so the signal is checked only when one was sent.
    if (!changed.isEmpty())
        QCOMPARE(changed.last().first().toInt(), expected);
    // The column settles in its place.
    QTRY_COMPARE(column->deviation(), 0);
}

void TestPickers::rollingWheel_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("expected");

    // A wheel step up shows the previous hour and a step down the next, held at 0 and 23.
    QTest::newRow("up: previous value") << 12 << true << 11;
    QTest::newRow("down: next value") << 12 << false << 13;
    QTest::newRow("up at the first value") << 0 << true << 0;
    QTest::newRow("down at the last value") << 23 << false << 23;
}

void TestPickers::rollingWheel()
{
    QFETCH(int, start);
    QFETCH(bool, up);
    QFETCH(int, expected);

    auto *column = new RollingBoxY(RollingBoxY::Hours, 0, 23);
    m_window.reset(column);
    column->setFixedSize(50, 200);
    column->setValue(start);
    QVERIFY(Finger::showActive(column));
    Finger::wheelStep(column, up);
    QCOMPARE(column->readValue(), expected);
    QTRY_COMPARE(column->deviation(), 0);
}

void TestPickers::timeFieldOpensPicker()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(400, 400);
    auto *field = new DateTimeField(DateTimeField::TimeField, m_window.get());
    field->setGeometry(20, 20, 150, 30);
    QVERIFY(Finger::showActive(m_window.get()));

    // No time held: the picker starts at the current time.
    Finger::tap(field);
    // The field's picker is reached through the static accessor; QPointer turns null once the
    // picker is deleted.
    QPointer<_RollingTime> picker = DateTimeField::openPicker();
    QVERIFY(picker);
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->time(), kNow.time());
    // The picker opens 10 pixels below the field's bottom left corner, in global coordinates.
    QCOMPARE(picker->pos(), field->mapToGlobal(QPoint(0, field->height() + 10)));

    // Rolling the hours back by one and confirming fills the field.
    Finger::wheelStep(picker->hours(), true);
    Finger::tap(picker->confirmButton());
    QCOMPARE(field->time(), QTime(13, 7, 9));
    QCOMPARE(field->text(), QStringLiteral("13:07:09"));
    // Confirming closes and deletes the picker, which the null pointer shows.
    QTRY_VERIFY(!picker);

    // With a time held, the picker starts there; Cancel keeps the held time.
    Finger::tap(field);
    picker = DateTimeField::openPicker();
    QVERIFY(picker);
    QCOMPARE(picker->time(), QTime(13, 7, 9));
    // The seconds are changed only to show that Cancel throws the change away.
    Finger::wheelStep(picker->seconds(), false);
    Finger::tap(picker->cancelButton());
    QTRY_VERIFY(!picker);
    QCOMPARE(field->time(), QTime(13, 7, 9));
}

void TestPickers::rangeStartEqualToEnd_data()
{
    QTest::addColumn<bool>("chooseAgain");
    QTest::newRow("OK: choose again") << true;
    QTest::newRow("Cancel: the last day") << false;
}

void TestPickers::rangeStartEqualToEnd()
{
    QFETCH(bool, chooseAgain);

    auto *dialog = new DateTimeWidget;
    m_window.reset(dialog);
    const QDateTime moment(QDate(2024, 3, 10), QTime(8, 0, 0));
    // A range whose start equals its end is refused when confirmed.
    dialog->setRange(moment, moment);
    QCOMPARE(dialog->fromDateField()->text(), QStringLiteral("2024-03-10"));
    QCOMPARE(dialog->toTimeField()->text(), QStringLiteral("08:00:00"));
    dialog->show();
    QCOMPARE(DateTimeWidget::openDialog(), dialog);
    QSignalSpy sent(dialog, &DateTimeWidget::sendDateTime);

    // The next message box is answered with yes or no according to the row; the answer records
    // that it was asked and its text.
    const auto answer = Finger::answerNextBox(chooseAgain);
    Finger::tap(dialog->confirmButton());
    QVERIFY(answer->answered);
    QCOMPARE(answer->message, QObject::tr("日期检索错误!\n是否重新检索"));
    // Choosing again keeps the dialog open and sends nothing.
    if (chooseAgain) {
        QVERIFY(sent.isEmpty());
        QVERIFY(dialog->isVisible());
        QCOMPARE(DateTimeWidget::openDialog(), dialog);
        return;
    }
    QCOMPARE(sent.size(), 1);
    // Declining sends the day before now up to now.
    QCOMPARE(sent.first().at(0).toDateTime(), kNow.addDays(-1));
    QCOMPARE(sent.first().at(1).toDateTime(), kNow);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!DateTimeWidget::openDialog());
}

void TestPickers::rangeWithoutTimes()
{
    auto *dialog = new DateTimeWidget;
    m_window.reset(dialog);
    QVERIFY(Finger::showActive(dialog));
    QSignalSpy sent(dialog, &DateTimeWidget::sendDateTime);

    // A start day touched on the calendar, no times: start at its midnight, end now.
    dialog->fromCalendar()->setCurrentPage(2024, 3);
    // Only a day is touched; both time fields stay empty.
    QVERIFY(touchDay(dialog->fromCalendar(), 12));
    QCOMPARE(dialog->fromDateField()->text(), QStringLiteral("2024-03-12"));
    Finger::tap(dialog->confirmButton());
    QCOMPARE(sent.size(), 1);
    // The start day at midnight and the end at the pinned now.
    QCOMPARE(sent.first().at(0).toDateTime(), QDateTime(QDate(2024, 3, 12), QTime(0, 0)));
    QCOMPARE(sent.first().at(1).toDateTime(), kNow);

    // Cleared fields are cleared for the search too: the last day up to now.
    auto *again = new DateTimeWidget;
    m_window.reset(again);
    again->setRange(QDateTime(QDate(2024, 3, 1), QTime(1, 0)),
                    QDateTime(QDate(2024, 3, 2), QTime(0, 0)));
    QVERIFY(Finger::showActive(again));
    QSignalSpy sentAgain(again, &DateTimeWidget::sendDateTime);
    // Clear empties both the date and the time fields.
    Finger::tap(again->clearButton());
    QCOMPARE(again->fromDateField()->text(), QString());
    QCOMPARE(again->toTimeField()->text(), QString());
    Finger::tap(again->confirmButton());
    QCOMPARE(sentAgain.size(), 1);
    // With no range left the search falls back to the last day, as in the refused range above.
    QCOMPARE(sentAgain.first().at(0).toDateTime(), kNow.addDays(-1));
    QCOMPARE(sentAgain.first().at(1).toDateTime(), kNow);
}

void TestPickers::fromTimeToTimeTakesPickedRange()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(900, 700);
    auto *range = new FromTimeToTime(m_window.get());
    range->move(20, 20);
    QVERIFY(Finger::showActive(m_window.get()));
    QVERIFY(!range->fromDateTime().isValid());

    const QDateTime from(QDate(2024, 3, 1), QTime(6, 30, 0));
    const QDateTime to(QDate(2024, 3, 2), QTime(18, 0, 0));
    bool dialogSeen = false;
    // The zero delay timer runs once the tap opens the dialog and spins its event loop; if no
    // dialog is open yet it returns and the check below fails.
    QTimer::singleShot(0, [&] {
        DateTimeWidget *dialog = DateTimeWidget::openDialog();
        if (!dialog)
            return;
        dialogSeen = true;
        dialog->setRange(from, to);
        Finger::tap(dialog->confirmButton());
    });
    Finger::tap(range);
    // The tap returns only after the dialog has closed, so the flag is already set here.
    QVERIFY(dialogSeen);
    QCOMPARE(range->fromDateTime(), from);
    QCOMPARE(range->toDateTime(), to);
    // The picked ends are shown as date and time in two fields.
    QCOMPARE(range->fromField()->text(), QStringLiteral("2024-03-01 06:30:00"));
    QCOMPARE(range->toField()->text(), QStringLiteral("2024-03-02 18:00:00"));
    QVERIFY(!DateTimeWidget::openDialog());

    // Opened again, the dialog shows the stored range; closing it keeps the range.
    QTimer::singleShot(0, [&] {
        DateTimeWidget *dialog = DateTimeWidget::openDialog();
        if (!dialog)
            return;
        // The flag is reused to record that the reopened dialog shows the stored start time and
        // end day.
        dialogSeen = dialog->fromTimeField()->time() == from.time()
                && dialog->toCalendar()->selectedDate() == to.date();
        Finger::tap(dialog->closeButton());
    });
    dialogSeen = false;
    Finger::tap(range);
    QVERIFY(dialogSeen);
    // Closing without confirming leaves the stored range as it was.
    QCOMPARE(range->fromDateTime(), from);
}

void TestPickers::timeDialogRefusesMissingTime()
{
    auto *dialog = new modifyTimeWidget;
    m_window.reset(dialog);
    // A new time dialog starts at the pinned date and time.
    QCOMPARE(dialog->dateField()->text(), QStringLiteral("2024-03-15"));
    QCOMPARE(dialog->timeField()->text(), QStringLiteral("14:07:09"));
    QVERIFY(Finger::showActive(dialog));
    QSignalSpy sent(dialog, &modifyTimeWidget::sendModifyTime);

    Finger::tap(dialog->clearButton());
    QCOMPARE(dialog->timeField()->text(), QString());
    // The missing time is reported in a message box; answering it keeps the dialog open and
    // nothing is sent.
    const auto answer = Finger::answerNextBox(true);
    Finger::tap(dialog->confirmButton());
    QVERIFY(answer->answered);
    QCOMPARE(answer->message, QObject::tr("请选择时间！"));
    QVERIFY(sent.isEmpty());
    QVERIFY(dialog->isVisible());
}

void TestPickers::timeDialogSendsChosenTime()
{
    auto *dialog = new modifyTimeWidget;
    m_window.reset(dialog);
    QVERIFY(Finger::showActive(dialog));
    QSignalSpy sent(dialog, &modifyTimeWidget::sendModifyTime);

    QVERIFY(touchDay(dialog->calendar(), 20));
    QCOMPARE(dialog->dateField()->text(), QStringLiteral("2024-03-20"));
    Finger::tap(dialog->timeField());
    _RollingTime *picker = DateTimeField::openPicker();
    QVERIFY(picker);
    // One wheel step down on the minutes takes 14:07:09 to 14:08:09.
    Finger::wheelStep(picker->minutes(), false);
    Finger::tap(picker->confirmButton());
    QCOMPARE(dialog->timeField()->text(), QStringLiteral("14:08:09"));

    Finger::tap(dialog->confirmButton());
    QCOMPARE(sent.size(), 1);
    // The sent moment joins the touched day with the picked time.
    QCOMPARE(sent.first().first().toDateTime(), QDateTime(QDate(2024, 3, 20), QTime(14, 8, 9)));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

void TestPickers::clockSetting()
{
    // The recorder catches the shell commands that setting the clock would run.
    RecordingCommands host;
    QVERIFY(applyToSystemClock(QDateTime(QDate(2024, 3, 20), QTime(14, 8, 9))));
    // The system time is set first, then copied to the hardware clock.
    QCOMPARE(host.calls,
             QStringList({QStringLiteral("date -s 2024-03-20 14:08:09"),
                          QStringLiteral("hwclock --systohc")}));

    host.calls.clear();
    // An invalid moment is refused before any command is run.
    QVERIFY(!applyToSystemClock(QDateTime()));
    QVERIFY(host.calls.isEmpty());
}

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
