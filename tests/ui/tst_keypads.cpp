/*
 * Tests the touch input widgets: number boxes with step buttons and an on-screen numeric keypad,
 * ranged text fields, a password field, the shared character keyboard, a slider with a typed value
 * box, and a zoom slider that returns to its minimum. Most tests build a window in m_window, show
 * and activate it, then tap, type or drag through the Finger helpers and check values, texts and
 * keypad placement. At most one numeric keypad is open at a time and the character keyboard is
 * shared, so cleanup closes both before the window goes.
 */
#include "base/messagecatalogue.h"
#include "finger.h"
#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/edit.h"
#include "ui/toolkit/editbox.h"
#include "ui/toolkit/editparam.h"
#include "ui/toolkit/floatslider.h"
#include "ui/toolkit/numberkeypad.h"
#include "ui/toolkit/numcharinput.h"
#include "ui/toolkit/slider.h"

#include <QLabel>
#include <QScreen>
#include <QSlider>

namespace {

// Types on the open numeric keypad; "<" is its Backspace.
bool typeOnPad(const QString &keys)
{
    // The pad for the last tapped field. Returns false if none is open or shown, so the caller's
    // QVERIFY fails instead of tapping nothing.
    NumberKeyPad *pad = Edit::openNumberKeyPad();
    if (!pad || !pad->isVisible())
        return false;
    for (const QChar key : keys) {
        // Each character selects the pad button with that label. A character with no button stops
        // the typing and returns false.
        QAbstractButton *button =
                Finger::key(pad, key == QLatin1Char('<') ? QObject::tr("退格") : QString(key));
        if (!button)
            return false;
        Finger::tap(button);
    }
    return true;
}

QList<ColorButton *> stepButtons(EditBox *box)
{
    // Returned in findChildren order, which numberBoxDivisor expects to run "- 0.5", "- 0.1", "+
    // 0.1", "+ 0.5".
    return box->findChildren<ColorButton *>();
}

} // namespace

class TestKeypads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Finger::useCjkFont(); }
    void cleanup();

    void numberBoxTyping_data();
    void numberBoxTyping();
    void numberBoxPhysicalKeys();
    void numberBoxSteps_data();
    void numberBoxSteps();
    void numberBoxDivisor();
    void rangedFieldClamps_data();
    void rangedFieldClamps();
    void keypadPlacement_data();
    void keypadPlacement();
    void oneNumericKeypadAtATime();
    void passwordFieldNeverKeepsFocus();
    void characterKeyboard();
    void sliderDrag_data();
    void sliderDrag();
    void sliderTypedEntry();
    void zoomReturnsToMinimum();

private:
    // Reset by cleanup. numberBoxDivisor, rangedFieldClamps and zoomReturnsToMinimum build their
    // widgets on the stack instead.
    std::unique_ptr<QWidget> m_window;
};

void TestKeypads::cleanup()
{
    // Keypad and keyboard can be children of the window, so they are closed first and none carries
    // over into the next test.
    Edit::closeOpenNumberKeyPad();
    NumCharInput::hideShared();
    m_window.reset();
}

void TestKeypads::numberBoxTyping_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("zeroAllowed");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<int>>("values");

    // Each key leaves the value shown in the list.
    QTest::newRow("first key replaces, then digits append, backspace drops one")
            << 1 << 9999 << false << 42 << "75<" << QList<int> {7, 75, 7};
    // Erasing 1 leaves 0, below the minimum of 1, so the value rises back to 1.
    QTest::newRow("backspace to 0 rises to the minimum")
            << 1 << 100 << false << 1 << "<" << QList<int> {1};
    // 9, then 99; 999 is over 100 and stops there.
    QTest::newRow("typing past the maximum stops at it")
            << 1 << 100 << false << 50 << "999" << QList<int> {9, 99, 100};
    // With zero allowed a typed 0 stays 0; without it, 0 rises to 30. Erasing 35 leaves 3, which
    // is neither 0 nor in range, so it shows 30.
    QTest::newRow("off value 0 is kept") << 30 << 9999 << true << 35 << "0" << QList<int> {0};
    QTest::newRow("0 without the off value rises")
            << 30 << 9999 << false << 35 << "0" << QList<int> {30};
    QTest::newRow("off value: erasing 35 to 3 shows the minimum")
            << 30 << 9999 << true << 35 << "<" << QList<int> {30};
}

void TestKeypads::numberBoxTyping()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(bool, zeroAllowed);
    QFETCH(int, start);
    QFETCH(QString, keys);
    QFETCH(QList<int>, values);

    m_window = std::make_unique<QWidget>();
    m_window->resize(1200, 700);
    auto *box = new EditBox(QStringLiteral("曝光"), minimum, maximum, m_window.get());
    box->move(20, 20);
    box->setZeroAllowed(zeroAllowed);
    box->setValue(start);
    QVERIFY(Finger::showActive(m_window.get()));

    // Tapping opens the keypad aimed at this field and empties its text.
    Finger::tap(box->field());
    QVERIFY(Edit::openNumberKeyPad());
    QCOMPARE(Edit::openNumberKeyPad()->target(), box->field());
    QCOMPARE(box->field()->text(), QString());
    QCOMPARE(box->value(), start); // kept until a key is typed

    QSignalSpy changed(box, &EditBox::valueChanged);
    // One key per step, each checked against the value and the text it must leave.
    for (int i = 0; i < keys.size(); ++i) {
        QVERIFY(typeOnPad(keys.mid(i, 1)));
        QCOMPARE(box->value(), values.at(i));
        QCOMPARE(box->field()->text(), QString::number(values.at(i)));
    }
    // Every key emits valueChanged once, even one that leaves the value unchanged, as backspace
    // from 1 does.
    QCOMPARE(changed.size(), keys.size());
}

void TestKeypads::numberBoxPhysicalKeys()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1200, 700);
    auto *box = new EditBox(QStringLiteral("延时"), 0, 9999, m_window.get());
    box->setValue(12);
    QVERIFY(Finger::showActive(m_window.get()));

    // Without a keypad the keys extend the stored value.
    QTest::keyClick(box->field(), Qt::Key_0);
    // Appending 0 to 12 gives 120; backspace returns to 12.
    QCOMPARE(box->value(), 120);
    QTest::keyClick(box->field(), Qt::Key_Backspace);
    QCOMPARE(box->value(), 12);

    // With a fresh keypad the first key starts afresh, as it does on the pad.
    Finger::tap(box->field());
    QVERIFY(Edit::openNumberKeyPad());
    QTest::keyClick(box->field(), Qt::Key_4);
    QTest::keyClick(box->field(), Qt::Key_2);
    QCOMPARE(box->value(), 42);
    QCOMPARE(box->field()->text(), QStringLiteral("42"));

    // Leaving the field closes the keypad and shows the stored value again.
    auto *other = new QLineEdit(m_window.get());
    other->show();
    other->setFocus();
    // QTRY_VERIFY keeps the event loop running until the pad is gone.
    QTRY_VERIFY(!Edit::openNumberKeyPad());
    QCOMPARE(box->field()->text(), QStringLiteral("42"));
}

void TestKeypads::numberBoxSteps_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");

    // Range 10..100: 98 + 5 = 103 stops at 100, and 10 - 1 stays at the minimum of 10.
    QTest::newRow("+ 5 below the maximum") << "+ 5" << 90 << 95;
    QTest::newRow("+ 5 stops at the maximum") << "+ 5" << 98 << 100;
    QTest::newRow("- 1 stops at the minimum") << "- 1" << 10 << 10;
    QTest::newRow("- 5") << "- 5" << 50 << 45;
    QTest::newRow("+ 1") << "+ 1" << 50 << 51;
}

void TestKeypads::numberBoxSteps()
{
    QFETCH(QString, button);
    QFETCH(int, start);
    QFETCH(int, expected);

    m_window = std::make_unique<QWidget>();
    m_window->resize(1200, 200);
    auto *box = new EditBox(QStringLiteral("灵敏度"), 10, 100, m_window.get());
    box->setValue(start);
    QVERIFY(Finger::showActive(m_window.get()));

    QAbstractButton *step = Finger::key(box, button);
    QVERIFY(step);
    // Held, a step repeats after 300 ms every 50 ms; each repeat is a click like this one.
    QVERIFY(step->autoRepeat());
    QCOMPARE(step->autoRepeatDelay(), 300);
    QCOMPARE(step->autoRepeatInterval(), 50);
    Finger::tap(step);
    QCOMPARE(box->value(), expected);
    QCOMPARE(box->field()->text(), QString::number(expected));
}

void TestKeypads::numberBoxDivisor()
{
    // Divisor 10 and unit "s": the value is stored in tenths and shown divided, so 55 reads "5.5".
    EditBox box(QStringLiteral("延时"), 0, 600, nullptr, 10, QStringLiteral("s"));
    box.setValue(55);
    QVERIFY(Finger::showActive(&box));
    QCOMPARE(box.field()->text(), QStringLiteral("5.5"));
    QCOMPARE(box.getType(), 2);
    QStringList texts;
    for (ColorButton *button : stepButtons(&box))
        texts << button->text();
    // The step labels are in the shown unit: 0.1 and 0.5 match stored steps of 1 and 5.
    QCOMPARE(texts, QStringList({"- 0.5", "- 0.1", "+ 0.1", "+ 0.5"}));

    // The steps count in the stored unit.
    Finger::tap(Finger::key(&box, QStringLiteral("+ 0.5")));
    // 55 + 5 = 60 stored, shown as "6" with no decimal.
    QCOMPARE(box.value(), 60);
    QCOMPARE(box.field()->text(), QStringLiteral("6"));

    // A whole number shown in tenths is not clamped as if it were the stored value.
    box.setValue(20);
    QCOMPARE(box.field()->text(), QStringLiteral("2"));
    QVERIFY(box.field()->unitLabel());
    QCOMPARE(box.field()->unitLabel()->text(), QStringLiteral("s"));

    EditBox plain(QStringLiteral("曝光"), 1, 9999);
    texts.clear();
    for (ColorButton *button : stepButtons(&plain))
        texts << button->text();
    // Without a divisor the steps read 1 and 5.
    QCOMPARE(texts, QStringList({"- 5", "- 1", "+ 1", "+ 5"}));
}

void TestKeypads::rangedFieldClamps_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // A ranged text field clamps its text as it is set: 5 rises to 10, 500 drops to 100.
    QTest::newRow("below") << 10 << 100 << "5"
                           << "10";
    QTest::newRow("above") << 10 << 100 << "500"
                           << "100";
    QTest::newRow("inside") << 10 << 100 << "42"
                            << "42";
    // Swapped bounds still clamp. Text that is not a number is left as typed, and -1 for both
    // bounds sets no range.
    QTest::newRow("bounds swapped") << 100 << 10 << "500"
                                    << "100";
    QTest::newRow("not a number is left") << 10 << 100 << "4a"
                                          << "4a";
    QTest::newRow("no range") << -1 << -1 << "500"
                              << "500";
}

void TestKeypads::rangedFieldClamps()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    Edit field(Edit::Text);
    field.setRange(minimum, maximum);
    field.setText(typed);
    QCOMPARE(field.text(), shown);
}

void TestKeypads::keypadPlacement_data()
{
    QTest::addColumn<QPoint>("fieldAt");
    QTest::addColumn<QString>("where");

    // Negative coordinates count from the right or bottom edge of the container.
    QTest::newRow("top left: below the field") << QPoint(20, 20) << "below";
    QTest::newRow("bottom of the screen: above the field") << QPoint(20, -60) << "above";
    QTest::newRow("right edge: inside the container") << QPoint(-120, 20) << "below";
}

void TestKeypads::keypadPlacement()
{
    QFETCH(QPoint, fieldAt);
    QFETCH(QString, where);

    // A screen-sized container holding a number box, placed from the container's edges.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    m_window = std::make_unique<QWidget>();
    m_window->setFixedSize(screen);
    auto *box = new EditBox(QString(), 0, 99, m_window.get());
    box->setSampleShow();
    box->adjustSize();
    const int fieldX = box->field()->x();
    // Shifting the box by the field's offset inside it puts the field's left edge exactly at
    // fieldAt.x, or 120 px short of the right edge.
    box->move(fieldAt.x() >= 0 ? fieldAt.x() - fieldX : screen.width() + fieldAt.x() - fieldX,
              fieldAt.y() >= 0 ? fieldAt.y() : screen.height() + fieldAt.y());
    QVERIFY(Finger::showActive(m_window.get()));

    Finger::tap(box->field());
    NumberKeyPad *pad = Edit::openNumberKeyPad();
    QVERIFY(pad);
    // The pad's parent is the container, so its geometry and the mapped field rectangle share
    // coordinates.
    QCOMPARE(pad->parentWidget(), m_window.get());
    const QRect field(box->field()->mapTo(m_window.get(), QPoint()), box->field()->size());
    const QRect keys = pad->geometry();
    QVERIFY2(QRect(QPoint(), screen).contains(keys), "the keypad leaves the container");
    QVERIFY(!keys.intersects(field));
    // Pad and field are 5 px apart; QRect::bottom() and right() are the last pixel inside, hence
    // the + 1.
    if (where == QLatin1String("below"))
        QCOMPARE(keys.top(), field.bottom() + 1 + 5);
    else
        QCOMPARE(keys.bottom() + 1, field.top() - 5);
    // The pad lines up with the field's left edge when it fits; otherwise its right edge sits
    // flush with the container.
    if (field.left() + keys.width() <= screen.width())
        QCOMPARE(keys.left(), field.left());
    else
        QCOMPARE(keys.right() + 1, screen.width());
}

void TestKeypads::oneNumericKeypadAtATime()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1600, 900);
    auto *first = new EditBox(QStringLiteral("一"), 0, 99, m_window.get());
    auto *second = new EditBox(QStringLiteral("二"), 0, 99, m_window.get());
    second->move(0, 400);
    QVERIFY(Finger::showActive(m_window.get()));

    Finger::tap(first->field());
    // QPointer turns null once the first pad object is destroyed.
    QPointer<NumberKeyPad> firstPad = Edit::openNumberKeyPad();
    QVERIFY(firstPad);
    Finger::tap(second->field());
    QVERIFY(Edit::openNumberKeyPad());
    QCOMPARE(Edit::openNumberKeyPad()->target(), second->field());
    // Opening a pad for the second field ends the first one, which QTRY_VERIFY waits for.
    QTRY_VERIFY(!firstPad);

    // "确定" closes the pad and takes the focus from the field.
    QVERIFY(second->field()->hasFocus());
    Finger::tap(Finger::key(Edit::openNumberKeyPad(), QObject::tr("确定")));
    QVERIFY(!second->field()->hasFocus());
    // Either closing or hiding the pad passes.
    QVERIFY(!Edit::openNumberKeyPad() || !Edit::openNumberKeyPad()->isVisible());
}

void TestKeypads::passwordFieldNeverKeepsFocus()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    auto *password = new Edit(Edit::Numeric, m_window.get());
    password->setGeometry(100, 100, 300, 50);
    password->setEchoMode(QLineEdit::Password);
    // Lets digit keys from a keyboard go straight into the field, as the end of this test checks.
    password->setDirectDigits(true);
    password->setText(QStringLiteral("999"));
    QVERIFY(Finger::showActive(m_window.get()));

    // Two rounds: a second touch must again clear the text and leave no focus, while Edit::current
    // still names the field so the pad types into it.
    for (int touch = 0; touch < 2; ++touch) {
        Finger::tap(password);
        QCOMPARE(password->text(), QString());
        QVERIFY(!password->hasFocus());
        QCOMPARE(password->placeholderText(), ::text(Msg::PasswordPrompt));
        QCOMPARE(Edit::current(), password);
        QVERIFY(typeOnPad(QStringLiteral("12")));
        QCOMPARE(password->text(), QStringLiteral("12"));
    }
    // Digits from a keyboard go straight in.
    QTest::keyClick(password, Qt::Key_3);
    QCOMPARE(password->text(), QStringLiteral("123"));
}

void TestKeypads::characterKeyboard()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1200, 800);
    // The shared keyboard is created with the window as parent before any text field is tapped.
    NumCharInput::createShared(m_window.get());
    auto *name = new Edit(Edit::Text, m_window.get());
    name->setGeometry(50, 50, 400, 50);
    name->setText(QStringLiteral("ab"));
    QVERIFY(Finger::showActive(m_window.get()));

    Finger::tap(name);
    NumCharInput *keyboard = NumCharInput::shared();
    QVERIFY(keyboard->isVisible());
    QCOMPARE(keyboard->parentWidget(), m_window.get());
    QCOMPARE(name->text(), QStringLiteral("ab")); // a text field keeps its text
    QCOMPARE(keyboard->mode(), NumCharInput::LowerCase);

    Finger::tap(Finger::key(keyboard, QStringLiteral("q")));
    Finger::tap(Finger::key(keyboard, ::text(Msg::Lower))); // "大写": capitals
    QCOMPARE(keyboard->mode(), NumCharInput::UpperCase);
    QVERIFY(Finger::key(keyboard, ::text(Msg::Capital)));
    Finger::tap(Finger::key(keyboard, QStringLiteral("Q")));
    Finger::tap(Finger::key(keyboard, QStringLiteral("7")));
    // Backspace removes the 7, leaving "abqQ".
    Finger::tap(Finger::key(keyboard, ::text(Msg::Backspace)));
    QCOMPARE(name->text(), QStringLiteral("abqQ"));

    // Punctuation, then the caps key goes straight to capitals.
    Finger::tap(Finger::key(keyboard, ::text(Msg::Symbol)));
    QCOMPARE(keyboard->mode(), NumCharInput::Punctuation);
    // keyText takes a key position: punctuation changes keys 11 and 36 but not key 0.
    QCOMPARE(keyboard->keyText(11), QStringLiteral("-"));
    QCOMPARE(keyboard->keyText(36), QStringLiteral("\""));
    QCOMPARE(keyboard->keyText(0), QStringLiteral("1")); // the digit row never changes
    Finger::tap(Finger::key(keyboard, QStringLiteral("@")));
    QCOMPARE(name->text(), QStringLiteral("abqQ@"));
    Finger::tap(Finger::key(keyboard, ::text(Msg::Lower)));
    // From punctuation the caps key leads to upper case, so key 11 becomes "Q".
    QCOMPARE(keyboard->mode(), NumCharInput::UpperCase);
    QCOMPARE(keyboard->keyText(11), QStringLiteral("Q"));

    // Confirm hides it; shown again it starts in lower case.
    Finger::tap(Finger::key(keyboard, ::text(Msg::Confirm)));
    QVERIFY(!keyboard->isVisible());
    Finger::tap(name);
    QVERIFY(keyboard->isVisible());
    QCOMPARE(keyboard->mode(), NumCharInput::LowerCase);
    QCOMPARE(keyboard->keyText(11), QStringLiteral("q"));

    // Leaving the field hides the keyboard; a key with no field does nothing.
    name->clearFocus();
    QVERIFY(!keyboard->isVisible());
    QCOMPARE(Edit::current(), nullptr);
    // With no current field, a key press changes no text.
    keyboard->setContent(1);
    QCOMPARE(name->text(), QStringLiteral("abqQ@"));
}

void TestKeypads::sliderDrag_data()
{
    QTest::addColumn<int>("pressOffset"); // from the handle's left edge
    QTest::addColumn<int>("dragBy");
    QTest::addColumn<int>("expected");

    // Width 1000: travel 570 pixels for 0..100, 5.7 pixels a value.
    QTest::newRow("less than one value") << 5 << 5 << 40;
    QTest::newRow("sixty pixels right") << 5 << 60 << 50;
    QTest::newRow("sixty pixels left") << 5 << -60 << 30;
    QTest::newRow("press beside the handle") << 40 << 60 << 40;
    QTest::newRow("past the end stops at the maximum") << 5 << 440 << 100;
}

void TestKeypads::sliderDrag()
{
    QFETCH(int, pressOffset);
    QFETCH(int, dragBy);
    QFETCH(int, expected);

    m_window = std::make_unique<QWidget>();
    m_window->resize(1100, 200);
    auto *slider = new Slider(QStringLiteral("相似度"), 0, 100, 10, 40, m_window.get());
    slider->setGeometry(0, 50, 1000, 60);
    QVERIFY(Finger::showActive(m_window.get()));
    QCOMPARE(slider->travel(), 570);

    // 570 * 40 / 100 = 228 pixels of travel for value 40, so the handle's left edge is at x = 561.
    const int handle = 315 + 18 + 570 * 40 / 100;
    const QPoint from(handle + pressOffset, 30);
    Finger::drag(slider, from, from + QPoint(dragBy, 0));
    QCOMPARE(slider->value(), expected);
}

void TestKeypads::sliderTypedEntry()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1100, 600);
    auto *slider = new Slider(QStringLiteral("面积"), 1, 500, 10, 40, m_window.get());
    slider->setGeometry(0, 50, 1000, 60);
    QVERIFY(Finger::showActive(m_window.get()));

    Finger::tap(slider, QPoint(180, 30)); // the value box
    NumberKeyPad *pad = Edit::openNumberKeyPad();
    QVERIFY(pad);
    QCOMPARE(pad->target(), slider->entryField());
    QVERIFY(pad->y() >= slider->geometry().bottom()); // opens below the slider
    QCOMPARE(slider->value(), 40); // opening the keypad changes nothing
    QVERIFY(typeOnPad(QStringLiteral("12")));
    // The first key replaces 40, so "12" gives 12, not 4012.
    QCOMPARE(slider->value(), 12);
    QVERIFY(typeOnPad(QStringLiteral("<")));
    // Backspace leaves 1, which is this slider's minimum.
    QCOMPARE(slider->value(), 1);

    QCOMPARE(slider->maximum(), 500);
    // The step buttons move by one within 1..500; the second "- 1" from 1 stays at the minimum.
    Finger::tap(Finger::key(slider, QStringLiteral("+ 1")));
    QCOMPARE(slider->value(), 2);
    Finger::tap(Finger::key(slider, QStringLiteral("- 1")));
    Finger::tap(Finger::key(slider, QStringLiteral("- 1")));
    QCOMPARE(slider->value(), 1);
}

void TestKeypads::zoomReturnsToMinimum()
{
    FloatSlider zoom;
    // Scale 100 maps slider positions 100..500 to values 1.0..5.0, shown with two decimals.
    zoom.setScale(100);
    zoom.setRange(100, 500);
    QSignalSpy values(&zoom, &FloatSlider::updateValue);

    zoom.slider()->setValue(300);
    QCOMPARE(zoom.value(), 3.0f);
    QCOMPARE(zoom.valueLabel()->text(), QStringLiteral("3.00"));
    // Moving the slider starts a single-shot return timer of 30 000 ms.
    QVERIFY(zoom.returnTimer()->isActive());
    QCOMPARE(zoom.returnTimer()->interval(), 30000);
    QVERIFY(zoom.returnTimer()->isSingleShot());

    // The 30 s run out at once.
    zoom.returnTimer()->start(0);
    QTRY_COMPARE(zoom.slider()->value(), 100);
    QCOMPARE(zoom.value(), 1.0f);
    QCOMPARE(zoom.valueLabel()->text(), QStringLiteral("1.00"));
    // The last updateValue signal carries the return to 1.0.
    QCOMPARE(values.last().first().toFloat(), 1.0f);
    QVERIFY(!zoom.returnTimer()->isActive()); // one return, no further countdown
}

QTEST_MAIN(TestKeypads)
#include "tst_keypads.moc"
