/*
 * Qt Test cases for the panel's dialogs: the question and warning boxes, the login box with its
 * operator and service passwords, and the combo box. The run works inside a temporary folder made
 * the current directory, with the clock pinned so the hourly suffix is known. `init` deletes the
 * panel settings file and `cleanup` resets the live parameters, so no password set by one row
 * reaches the next. `setPasswords` writes into the live parameters that the shared session reads.
 * `Finger` drives taps and answers modal boxes from inside their own event loops.
 */
#include "base/clock.h"
#include "base/messagecatalogue.h"
#include "base/panelsettings.h"
#include "finger.h"
#include "params/parametermanager.h"
#include "params/passwordhash.h"
#include "params/session.h"
#include "ui/loginbox.h"
#include "ui/toolkit/boxquestion.h"
#include "ui/toolkit/combobox.h"
#include "ui/toolkit/edit.h"
#include "ui/toolkit/numberkeypad.h"
#include "ui/toolkit/warnbox.h"

#include <QSettings>
#include <QTemporaryDir>

namespace {

// The session of the panel, over the live parameters the tests set.
Session &loginSession()
{
    // Built on the first call and shared by every test after it, so tests change what `live()`
    // holds rather than making a new session.
    static Session session(ParameterManager::instance().live());
    return session;
}

} // namespace

class TestBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tipboxAnswers_data();
    void tipboxAnswers();
    void boxQuestion_data();
    void boxQuestion();
    void warnboxCloses();
    void passwordLevels_data();
    void passwordLevels();
    void wrongPasswordKeepsBoxOpen();
    void cancelLeavesLevelAlone();
    void clearServicePasswordIsProtectedOnFirstUse();
    void servicePasswordIsFourDigits();
    void comboBoxIgnoresWheel();

private:
    void setPasswords(const QString &operatorPassword, const QString &servicePassword, bool hourly);

    // Made the working directory in `initTestCase`; `QTemporaryDir` deletes it with the test
    // object by default.
    QTemporaryDir m_folder;
    QString m_previousFolder;
};

void TestBoxes::initTestCase()
{
    Finger::useCjkFont();
    QVERIFY(m_folder.isValid());
    m_previousFolder = QDir::currentPath();
    // Every later test runs with the temporary folder as its current directory.
    QVERIFY(QDir::setCurrent(m_folder.path()));
    // 15 March, 14:07: the hourly suffix of the advanced password is "031514".
    Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(14, 7, 9)));
}

void TestBoxes::init()
{
    // Each test starts with no settings file, so no service password stored earlier remains.
    // `servicePasswordIsFourDigits` relies on this when it expects `hasServicePassword()` to be
    // false at its start.
    QFile::remove(PanelSettings::filePath());
}

void TestBoxes::cleanup()
{
    // Default parameters drop the operator password and `isPswUsed` that `setPasswords` wrote.
    ParameterManager::instance().live() = SystemParameters();
}

void TestBoxes::setPasswords(const QString &operatorPassword, const QString &servicePassword,
                             bool hourly)
{
    SystemParameters &live = ParameterManager::instance().live();
    // The parameters hold the result of `PasswordHash::protect`, not the typed text.
    live.password = PasswordHash::protect(operatorPassword);
    // With 1, the service password needs the hourly suffix: in the data, "8888" alone gives level
    // 0 and "8888031514" gives level 2.
    live.isPswUsed = hourly ? 1 : 0;
    // An empty service password leaves none set, because `init` removed the settings file.
    if (!servicePassword.isEmpty())
        QVERIFY(Session::setServicePassword(servicePassword));
}

void TestBoxes::tipboxAnswers_data()
{
    // Type 1 builds a box with OK only and type 2 adds Cancel; `exec` returns 1 for OK and 0 for
    // Cancel.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("result");

    QTest::newRow("type 1 has only OK") << 1 << true << 1;
    QTest::newRow("type 2 OK") << 2 << true << 1;
    QTest::newRow("type 2 Cancel") << 2 << false << 0;
}

void TestBoxes::tipboxAnswers()
{
    QFETCH(int, type);
    QFETCH(bool, ok);
    QFETCH(int, result);

    QuestionBox box(type);
    box.setMessage(QStringLiteral("确定要删除此参数组？"));
    QCOMPARE(box.size(), QSize(600, 420));
    QCOMPARE(box.cancelButton() != nullptr, type == 2);
    // Cancel sits left of OK, both on the line (H + 240) / 2.
    QCOMPARE(box.okButton()->y(), 330);
    if (type == 2)
        QVERIFY(box.cancelButton()->x() < box.okButton()->x());

    // The answer is armed before `exec`, because `exec` blocks in its own event loop until the
    // next box shown is answered.
    const auto answer = Finger::answerNextBox(ok);
    QCOMPARE(box.exec(), result);
    // `answered` proves the box really showed, rather than `exec` returning without it.
    QVERIFY(answer->answered);
}

void TestBoxes::boxQuestion_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK confirms") << true;
    QTest::newRow("Cancel declines") << false;
}

void TestBoxes::boxQuestion()
{
    QFETCH(bool, ok);
    BoxQuestion question;
    const auto answer = Finger::answerNextBox(ok);
    // `confirm` returns true for OK; `answer->message` records the text the box showed, so the
    // question must reach it unchanged.
    QCOMPARE(question.confirm(QStringLiteral("是否清除相机SN码？")), ok);
    QVERIFY(answer->answered);
    QCOMPARE(answer->message, QStringLiteral("是否清除相机SN码？"));
}

void TestBoxes::warnboxCloses()
{
    Warnbox box;
    box.setMessage(QStringLiteral("警告：相机丢失，请检查连线！"));
    QVERIFY(Finger::showActive(&box));
    // The close button is a 60 x 60 square at the top, its right edge at x = 600.
    QCOMPARE(box.closeButton()->geometry(), QRect(540, 0, 60, 60));
    Finger::tap(box.closeButton());
    QVERIFY(!box.isVisible());
}

void TestBoxes::passwordLevels_data()
{
    // Each row gives an operator password, a service password, whether the hour is needed, the
    // typed text and the expected level: 0 refused, 1 operator, 2 advanced.
    QTest::addColumn<QString>("operatorPassword");
    QTest::addColumn<QString>("servicePassword");
    QTest::addColumn<bool>("hourly");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<int>("level");

    QTest::newRow("operator password") << "1234"
                                       << "8888" << false << "1234" << 1;
    QTest::newRow("service password alone") << "1234"
                                            << "8888" << false << "8888" << 2;
    QTest::newRow("service password with the hour") << "1234"
                                                    << "8888" << true << "8888031514" << 2;
    QTest::newRow("previous hour refused") << "1234"
                                           << "8888" << true << "8888031513" << 0;
    QTest::newRow("hour missing while protected") << "1234"
                                                  << "8888" << true << "8888" << 0;
    // When both passwords are the same text, the advanced level is the one granted.
    QTest::newRow("advanced wins over the same operator text") << "8888"
                                                               << "8888" << false << "8888" << 2;
    QTest::newRow("no service password: no advanced level") << "1234"
                                                            << "" << false << "" << 0;
    // An empty entry matches an empty operator password and grants level 1.
    QTest::newRow("empty entry, empty operator password") << ""
                                                          << "8888" << false << "" << 1;
    QTest::newRow("wrong") << "1234"
                           << "8888" << false << "4321" << 0;
}

void TestBoxes::passwordLevels()
{
    QFETCH(QString, operatorPassword);
    QFETCH(QString, servicePassword);
    QFETCH(bool, hourly);
    QFETCH(QString, entered);
    QFETCH(int, level);

    setPasswords(operatorPassword, servicePassword, hourly);
    LoginBox box(loginSession());
    QSignalSpy levels(&box, &LoginBox::loginLevelChanged);
    QVERIFY(Finger::showActive(&box));
    QTest::keyClicks(box.passwordField(), entered);
    // The field must take every character typed; for example, the ten characters of "8888031514"
    // all stay.
    QCOMPARE(box.passwordField()->text(), entered);
    Finger::tap(box.okButton());

    // Exactly one `loginLevelChanged` follows each OK, even a refusal, which carries level 0.
    QCOMPARE(levels.size(), 1);
    QCOMPARE(levels.first().first().toInt(), level);
    QCOMPARE(box.loginLevel(), level);
    // Only a refusal keeps the box open; `Accepted` is checked only for granted levels.
    QCOMPARE(box.isVisible(), level == 0);
    QCOMPARE(box.resultCode(), level == 0 ? int(LoginBox::Refused) : int(LoginBox::Granted));
    if (level > 0)
        QCOMPARE(box.result(), int(QDialog::Accepted));
}

void TestBoxes::wrongPasswordKeepsBoxOpen()
{
    setPasswords(QStringLiteral("1234"), QStringLiteral("8888"), false);
    LoginBox box(loginSession());
    QVERIFY(Finger::showActive(&box));
    QCOMPARE(box.size(), QSize(750, 550));

    QTest::keyClicks(box.passwordField(), QStringLiteral("99"));
    Finger::tap(box.okButton());
    QVERIFY(box.isVisible());
    // A wrong entry empties the field and shows the wrong-password message as its placeholder.
    QCOMPARE(box.passwordField()->text(), QString());
    QCOMPARE(box.passwordField()->placeholderText(), ::text(Msg::WrongPassword));

    // The operator touches the field and types on its keypad.
    Finger::tap(box.passwordField());
    NumberKeyPad *pad = Edit::openNumberKeyPad();
    QVERIFY(pad);
    // The keypad opened by touching the field must fit inside the 750 x 550 box.
    QVERIFY(box.rect().contains(pad->geometry()));
    for (const char *digit : {"1", "2", "3", "4"})
        Finger::tap(Finger::key(pad, QString::fromLatin1(digit)));
    QCOMPARE(box.passwordField()->text(), QStringLiteral("1234"));
    // The pad lies over the box's buttons until its "确定" closes it.
    Finger::tap(Finger::key(pad, QObject::tr("确定")));
    // The keypad may be destroyed or only hidden; either is accepted.
    QVERIFY(!Edit::openNumberKeyPad() || !Edit::openNumberKeyPad()->isVisible());
    Finger::tap(box.okButton());
    QVERIFY(!box.isVisible());
    QCOMPARE(box.loginLevel(), 1);
    // A successful login puts the normal prompt back in place of the wrong-password message.
    QCOMPARE(box.passwordField()->placeholderText(), ::text(Msg::PasswordPrompt));
}

void TestBoxes::cancelLeavesLevelAlone()
{
    setPasswords(QStringLiteral("1234"), QStringLiteral("8888"), false);
    LoginBox box(loginSession());
    QSignalSpy levels(&box, &LoginBox::loginLevelChanged);
    QVERIFY(Finger::showActive(&box));
    QTest::keyClicks(box.passwordField(), QStringLiteral("1234"));
    // Cancel rejects the box, empties the typed text and emits no level change, so the earlier
    // level stays.
    Finger::tap(box.cancelButton());
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Rejected));
    QCOMPARE(box.passwordField()->text(), QString());
    QCOMPARE(levels.size(), 0);
}

void TestBoxes::clearServicePasswordIsProtectedOnFirstUse()
{
    {
        QSettings settings(PanelSettings::filePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("servicePassword"), QStringLiteral("5678"));
    }
    // The first lookup accepts the clear text and rewrites the stored value in protected form.
    QCOMPARE(loginSession().levelFor(QStringLiteral("5678")), 2);
    const QString stored = PanelSettings::value(QStringLiteral("servicePassword"), {}).toString();
    QVERIFY(PasswordHash::isProtected(stored));
    QVERIFY(!stored.contains(QStringLiteral("5678")));
    // A second lookup proves the protected value still matches "5678", and "5679" checks that a
    // near miss is refused.
    QCOMPARE(loginSession().levelFor(QStringLiteral("5678")), 2);
    QCOMPARE(loginSession().levelFor(QStringLiteral("5679")), 0);
}

void TestBoxes::servicePasswordIsFourDigits()
{
    QVERIFY(!Session::hasServicePassword());
    // Empty, three digits, five digits and a letter are all refused, and none of them leaves a
    // password stored.
    for (const char *bad : {"", "123", "12345", "12a4"})
        QVERIFY2(!Session::setServicePassword(QString::fromLatin1(bad)), bad);
    QVERIFY(!Session::hasServicePassword());
    // Four digits with leading zeros are accepted and matched as typed.
    QVERIFY(Session::setServicePassword(QStringLiteral("0042")));
    QVERIFY(Session::hasServicePassword());
    QCOMPARE(loginSession().levelFor(QStringLiteral("0042")), 2);
}

void TestBoxes::comboBoxIgnoresWheel()
{
    ComboBox box;
    box.addItems({QStringLiteral("中文"), QStringLiteral("English"), QStringLiteral("日本語")});
    box.setCurrentIndex(1);
    QVERIFY(Finger::showActive(&box));
    QSignalSpy touched(&box, &ComboBox::clicked);
    // Wheel steps in both directions leave the current index at 1; only a tap emits `clicked`.
    Finger::wheelStep(&box, true);
    Finger::wheelStep(&box, false);
    Finger::wheelStep(&box, false);
    QCOMPARE(box.currentIndex(), 1);
    Finger::tap(&box);
    QCOMPARE(touched.size(), 1);
    box.hidePopup();
}

QTEST_MAIN(TestBoxes)
#include "tst_boxes.moc"
