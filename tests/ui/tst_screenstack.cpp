/*
 * Drives ScreenStack through a Session whose login prompt is answered from m_loginAnswer on a
 * later event-loop turn, so opening a screen that asks for a login finishes asynchronously. Before
 * every test function and every data row, init builds a fresh session with passwords in use, a new
 * stack, and a home screen that needs level 0, holds no cycle flags and does not yield to an
 * alarm. Each TestScreen records its enter and leave calls in events. The tests compare those
 * lists, the stack's current screen and the spied refusal and cycle-flag signals to check which
 * screen was shown, which was left, and in what order.
 */
#include "params/session.h"
#include "params/systemparameters.h"
#include "ui/screen.h"
#include "ui/screenstack.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A screen that says what it needs and notes when it comes and goes.
class TestScreen : public Screen
{
public:
    // Each value is handed back unchanged by the matching override, so a test fixes the level, the
    // flags and the alarm behaviour when it builds the screen.
    TestScreen(int level, int flags, bool yields) : m_level(level), m_flags(flags), m_yields(yields)
    { }

    int requiredLevel() const override { return m_level; }
    int cycleFlags() const override { return m_flags; }
    bool yieldsToAlarm() const override { return m_yields; }
    // enter and leave append to events in call order, and the tests compare the whole list, so an
    // extra or a missing call shows up as a mismatch.
    void enter() override { events << QStringLiteral("enter"); }
    void leave() override { events << QStringLiteral("leave"); }

    QStringList events;

private:
    int m_level;
    int m_flags;
    bool m_yields;
};

} // namespace

// The window's screens: the login a screen needs before it shows, the cycle flags it holds,
// the alarm taking the panel back to the monitoring screen.
class TestScreenStack : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so no session, stack or screen carries
    // over from an earlier row.
    void init();
    void screenOpensOnlyWithItsLevel_data();
    void screenOpensOnlyWithItsLevel();
    void flagsFollowTheShownScreen();
    void alarmTakesThePanelUnlessTheScreenKeepsIt();

private:
    SystemParameters m_parameters;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<ScreenStack> m_stack;
    // The first screen added; done, goHome and a yielding alarm are all expected to bring the
    // stack back to it.
    TestScreen *m_home = nullptr;
    // What the login box answers: the level granted, 0 for Cancel.
    int m_loginAnswer = 0;
    // How many times the login prompt was called in the current row.
    int m_prompts = 0;
};

void TestScreenStack::init()
{
    // Reset to defaults before isPswUsed is set, so nothing from an earlier row's parameters
    // reaches the new session.
    m_parameters = SystemParameters();
    m_parameters.isPswUsed = 1;
    m_session = std::make_unique<Session>(m_parameters);
    m_prompts = 0;
    // The answer is deferred through a zero-delay timer whose context is the session, so the stack
    // sees the login end on a later turn of the event loop and not inside the prompt call.
    m_session->setLoginPrompt([this](const Session::Answer &done) {
        ++m_prompts;
        QTimer::singleShot(0, m_session.get(), [this, done] {
            // The level is set before done is called, so the session already holds the granted
            // level when the stack gets true; an answer of 0 leaves the level alone and reports
            // false.
            if (m_loginAnswer > 0)
                m_session->setLevel(m_loginAnswer);
            done(m_loginAnswer > 0);
        });
    });
    m_stack = std::make_unique<ScreenStack>(*m_session);
    // Level 0 and yieldsToAlarm false: this screen never asks for a login and stays shown when
    // yieldToAlarm is called.
    m_home = new TestScreen(0, Screen::NoCycleFlags, false);
    m_stack->addScreen(m_home);
}

void TestScreenStack::screenOpensOnlyWithItsLevel_data()
{
    QTest::addColumn<int>("required");
    QTest::addColumn<int>("loginAnswer");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("prompts");

    // Each row gives the screen's level, the login's answer, whether the screen ends up shown, and
    // the prompt count. In the fourth row level 1 is granted for a level-2 screen, so the one
    // login succeeds yet the screen is still refused.
    QTest::newRow("anybody's screen asks nothing") << 0 << 0 << true << 0;
    QTest::newRow("operator's screen, operator logs in") << 1 << 1 << true << 1;
    QTest::newRow("operator's screen, Cancel") << 1 << 0 << false << 1;
    QTest::newRow("advanced screen, operator's password") << 2 << 1 << false << 1;
    QTest::newRow("advanced screen, advanced password") << 2 << 2 << true << 1;
}

void TestScreenStack::screenOpensOnlyWithItsLevel()
{
    QFETCH(int, required);
    QFETCH(int, loginAnswer);
    QFETCH(bool, opens);
    QFETCH(int, prompts);

    m_loginAnswer = loginAnswer;
    auto *screen = new TestScreen(required, Screen::NoCycleFlags, true);
    m_stack->addScreen(screen);
    // A menu command opens it.
    QPushButton command;
    // openOn ties the button's clicked signal to opening the screen, so the click below goes the
    // way a menu command does.
    m_stack->openOn(&command, &QPushButton::clicked, screen);
    // The spy exists before the click, so a refusal emitted during the click is caught.
    QSignalSpy refused(m_stack.get(), &ScreenStack::sigRefused);
    command.click();
    // Waits for either outcome, because with a login the result only comes after the timer fires;
    // a shown screen and a refusal both end the wait.
    QTRY_VERIFY(m_stack->current() == screen || !refused.isEmpty());
    QCOMPARE(m_stack->current() == screen, opens);
    QCOMPARE(m_prompts, prompts);
    // A refused open must call neither enter on the new screen nor leave on the home screen.
    QCOMPARE(screen->events, opens ? QStringList {"enter"} : QStringList {});
    QCOMPARE(m_home->events, opens ? QStringList {"leave"} : QStringList {});

    // Done: back to the first screen.
    if (opens) {
        // sigDone from the shown screen returns the stack to the home screen and calls leave on
        // the screen that sent it.
        emit screen->sigDone();
        QCOMPARE(m_stack->current(), m_home);
        QCOMPARE(screen->events, (QStringList {"enter", "leave"}));
    }
}

void TestScreenStack::flagsFollowTheShownScreen()
{
    auto *settings = new TestScreen(0, Screen::HoldsSettings, true);
    auto *editor = new TestScreen(0, Screen::HoldsAreaEditor | Screen::HoldsSettings, true);
    m_stack->addScreen(settings);
    m_stack->addScreen(editor);
    QSignalSpy flags(m_stack.get(), &ScreenStack::sigCycleFlagsChanged);
    m_stack->open(settings);
    m_stack->open(editor);
    // Opening the screen that is already current emits no flags signal, so three opens and one
    // goHome give three signals, not four.
    m_stack->open(editor);
    m_stack->goHome();
    QCOMPARE(flags.size(), 3);
    // The first argument of each signal carries the flags of the screen now shown, compared as an
    // int.
    QCOMPARE(flags.at(0).first().toInt(), int(Screen::HoldsSettings));
    QCOMPARE(flags.at(1).first().toInt(), int(Screen::HoldsAreaEditor | Screen::HoldsSettings));
    QCOMPARE(flags.at(2).first().toInt(), int(Screen::NoCycleFlags));
}

void TestScreenStack::alarmTakesThePanelUnlessTheScreenKeepsIt()
{
    auto *yielding = new TestScreen(0, Screen::HoldsSettings, true);
    auto *keeping = new TestScreen(0, Screen::HoldsAreaEditor, false);
    m_stack->addScreen(yielding);
    m_stack->addScreen(keeping);
    QSignalSpy flags(m_stack.get(), &ScreenStack::sigCycleFlagsChanged);

    // A yielding screen: yieldToAlarm takes the panel back to home, and the flags drop to home's
    // NoCycleFlags.
    m_stack->open(yielding);
    m_stack->yieldToAlarm();
    QCOMPARE(m_stack->current(), m_home);
    QCOMPARE(flags.last().first().toInt(), int(Screen::NoCycleFlags));

    // A screen that keeps the panel stays current through yieldToAlarm.
    m_stack->open(keeping);
    m_stack->yieldToAlarm();
    QCOMPARE(m_stack->current(), keeping);
}

QTEST_MAIN(TestScreenStack)
#include "tst_screenstack.moc"
