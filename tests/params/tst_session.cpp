#include "params/passwordhash.h"
#include "params/session.h"
#include "params/systemparameters.h"

#include <QSignalSpy>
#include <QtTest>

// Who may do what at the panel: the login rule of the commands, the login box standing in as a
// prompt that answers from the test, and the automatic logout.
class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void loginRule_data();
    void loginRule();
    void answerIsDroppedWithItsContext();
    void touchStartsTheAutomaticLogout();
};

void TestSession::loginRule_data()
{
    QTest::addColumn<bool>("protectedByPassword");
    QTest::addColumn<int>("levelBefore");
    QTest::addColumn<bool>("forcePassword");
    // What the login box gives when it is shown: -1 it must not be shown, 0 Cancel, else the
    // level its password grants.
    QTest::addColumn<int>("prompt");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<int>("levelAfter");

    QTest::newRow("unprotected: advanced at once") << false << 0 << false << -1 << true << 2;
    QTest::newRow("unprotected, forced: the box") << false << 2 << true << 0 << false << 2;
    QTest::newRow("protected, logged in") << true << 1 << false << -1 << true << 1;
    QTest::newRow("protected, nobody: the box, OK") << true << 0 << false << 1 << true << 1;
    QTest::newRow("protected, nobody: the box, Cancel") << true << 0 << false << 0 << false << 0;
    QTest::newRow("protected, forced: the box again") << true << 1 << true << 2 << true << 2;
}

void TestSession::loginRule()
{
    QFETCH(bool, protectedByPassword);
    QFETCH(int, levelBefore);
    QFETCH(bool, forcePassword);
    QFETCH(int, prompt);
    QFETCH(bool, granted);
    QFETCH(int, levelAfter);

    SystemParameters parameters;
    parameters.isPswUsed = protectedByPassword ? 1 : 0;
    Session session(parameters);
    session.setLevel(levelBefore);
    int prompts = 0;
    session.setLoginPrompt([&](const Session::Answer &done) {
        ++prompts;
        // The box answers later, from the event loop, as a finger would.
        QTimer::singleShot(0, &session, [&session, prompt, done] {
            if (prompt > 0)
                session.setLevel(prompt);
            done(prompt > 0);
        });
    });

    QObject context;
    QList<bool> answers;
    session.requestLogin(forcePassword, &context, [&](bool answer) { answers << answer; });
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(answers.first(), granted);
    QCOMPARE(prompts, prompt < 0 ? 0 : 1);
    QCOMPARE(session.level(), levelAfter);
}

void TestSession::answerIsDroppedWithItsContext()
{
    SystemParameters parameters;
    parameters.isPswUsed = 1;
    Session session(parameters);
    Session::Answer pending;
    session.setLoginPrompt([&](const Session::Answer &done) { pending = done; });
    bool answered = false;
    {
        QObject context;
        session.requestLogin(false, &context, [&](bool) { answered = true; });
    }
    QVERIFY(pending);
    pending(true);
    QVERIFY(!answered);

    // Without a login box nobody can log in.
    session.setLoginPrompt({});
    QObject context;
    bool granted = true;
    session.requestLogin(false, &context, [&](bool answer) { granted = answer; });
    QVERIFY(!granted);
}

void TestSession::touchStartsTheAutomaticLogout()
{
    SystemParameters parameters;
    parameters.autoLogoutSeconds = 0;
    Session session(parameters);
    auto *logout = session.findChild<QTimer *>(QStringLiteral("logoutTimer"));
    QVERIFY(logout);
    session.setLevel(Session::AdvancedLevel);
    session.touched();
    QVERIFY(!logout->isActive());

    parameters.autoLogoutSeconds = 1;
    session.touched();
    QVERIFY(logout->isActive());
    QCOMPARE(logout->interval(), 1000);
    QSignalSpy levels(&session, &Session::levelChanged);
    QTRY_COMPARE_WITH_TIMEOUT(session.level(), int(Session::LoggedOut), 10000);
    QCOMPARE(levels.size(), 1);
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
