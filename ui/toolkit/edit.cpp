/*
 * Line edit that opens an on-screen keypad when touched. Two file-wide guarded pointers track the
 * field the keypads type into and the single open NumberKeyPad. Focus-out clears both and hides
 * the shared NumCharInput. Keyboard digits go out as sig_keyPress for an owner such as EditBox to
 * apply, unless direct digits are on. Each text change runs SlotRange, which clamps whole numbers
 * once a range is set. placeKeypad puts the pad below the field, or above it near the bottom of
 * the screen.
 */
#include "ui/toolkit/edit.h"

#include "base/messagecatalogue.h"
#include "ui/toolkit/numberkeypad.h"
#include "ui/toolkit/numcharinput.h"

#include <QApplication>
#include <QIntValidator>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

namespace {

QPointer<Edit> &currentEdit()
{
    static QPointer<Edit> edit;
    return edit;
}

QPointer<NumberKeyPad> &openPad()
{
    static QPointer<NumberKeyPad> pad;
    return pad;
}

} // namespace

Edit::Edit(int inputFlags, QWidget *parent) : QLineEdit(parent), m_inputFlags(inputFlags)
{
    // The validator is always created, so setRange and intValidator work for every field, but it
    // is installed only with the Numeric flag.
    m_validator = new QIntValidator(this);
    if (m_inputFlags & Numeric)
        setValidator(m_validator);
    setStyleSheet(QStringLiteral("QLineEdit{background-color: white;color: black;}"));
    connect(this, &QLineEdit::textChanged, this, &Edit::SlotRange);
}

Edit::~Edit()
{
    // The pad types into this field only; it must not outlive it as the open one.
    if (openPad() && openPad()->target() == this)
        closeOpenNumberKeyPad();
}

void Edit::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    // Ordering the bounds keeps the validator range valid even when they are passed reversed:
    // setRange(10, 0) accepts 0 to 10.
    m_validator->setRange(qMin(minimum, maximum), qMax(minimum, maximum));
}

void Edit::insertKey(const QString &key, bool replace)
{
    // Only the first character of key is used. For example, text "12" with key "3" gives "123";
    // with replace it gives "3".
    setText(replace ? key.left(1) : text() + key.left(1));
    end(false);
}

void Edit::eraseKey(bool &emptied)
{
    QString shown = text();
    shown.chop(1);
    setText(shown);
    // emptied is only ever set to true here, never reset, so the caller must clear it.
    if (shown.isEmpty())
        emptied = true;
    end(false);
}

Edit *Edit::current()
{
    return currentEdit();
}

NumberKeyPad *Edit::openNumberKeyPad()
{
    return openPad();
}

void Edit::closeOpenNumberKeyPad()
{
    if (!openPad())
        return;
    NumberKeyPad *pad = openPad();
    // The pointer is cleared before close, so a nested closeOpenNumberKeyPad during the close
    // returns at the first check instead of closing the same pad again.
    openPad() = nullptr;
    pad->close();
    pad->deleteLater();
    qInfo("gpNumKeyPad is closed");
}

void Edit::SlotRange(const QString &text)
{
    // -1 works as a marker, so a real bound of -1 also turns clamping off.
    if (m_minimum == -1 || m_maximum == -1)
        return;
    bool whole = false;
    const int number = text.toInt(&whole);
    // Text that is not a whole number, such as "" or "-", is left as typed.
    if (!whole)
        return;
    // With range 0 to 100, "150" becomes "100", and "007" becomes "7". setText emits textChanged
    // again, and the second pass finds nothing to change.
    const QString clamped =
            QString::number(qBound(qMin(m_minimum, m_maximum), number, qMax(m_minimum, m_maximum)));
    if (clamped != text)
        setText(clamped);
}

void Edit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (echoMode() == QLineEdit::Password) {
        // A password is typed afresh on its keypad each time, never edited in place.
        clear();
        clearFocus();
        setPlaceholderText(::text(Msg::PasswordPrompt));
    }
    // Set last, after the password handling above, so even a password field becomes the field the
    // keypads type into.
    currentEdit() = this;
}

void Edit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    currentEdit() = nullptr;
    NumCharInput::hideShared();
    closeOpenNumberKeyPad();
    // Forgetting the open state makes the next touch build a fresh NumberKeyPad instead of reusing
    // the one just closed.
    m_keypadOpen = 0;
    emit focusOut();
}

void Edit::mousePressEvent(QMouseEvent *event)
{
    // A keypad opens only while some field is current, and the check runs before the base handler.
    if (currentEdit())
        openKeypad();
    QLineEdit::mousePressEvent(event);
}

void Edit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (NumCharInput::sharedVisible()) {
            NumCharInput::hideShared();
        } else {
            // When the shared keyboard is hidden, Enter simulates a press at the field's corner,
            // and mousePressEvent then opens the keypad.
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(this, &press);
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        const int digit = key - Qt::Key_0;
        if (m_directDigits) {
            // The digit is appended directly. The open pad is then told its first key is used, so
            // later keys add to the text instead of starting afresh.
            setText(text() + QString::number(digit));
            if (openPad())
                openPad()->clearFirstKey();
        } else {
            // The text is left unchanged here; the owner applies the digit. -1 stands for
            // backspace.
            emit sig_keyPress(digit);
        }
        return;
    }
    if (key == Qt::Key_Backspace && !m_directDigits) {
        emit sig_keyPress(-1);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void Edit::openKeypad()
{
    QWidget *keypad = nullptr;
    if (m_inputFlags & Text) {
        keypad = NumCharInput::shared();
    } else {
        // A pad that types into another field is closed first, so only one numeric pad exists at a
        // time.
        if (openPad() && openPad()->target() != this)
            closeOpenNumberKeyPad();
        auto *ownPad = qobject_cast<NumberKeyPad *>(m_keypad.data());
        // The field's own pad is reused only while it is marked open and still exists; m_keypad
        // becomes null once the pad is deleted.
        if (!m_keypadOpen || !ownPad) {
            ownPad = new NumberKeyPad(this);
            m_keypadOpen = 1;
        }
        openPad() = ownPad;
        keypad = ownPad;
        // A numeric field is emptied when its pad opens, so entry always starts from nothing.
        clear();
    }
    m_keypad = keypad;
    placeKeypad(keypad);
    keypad->show();
    keypad->raise();
}

void Edit::placeKeypad(QWidget *keypad)
{
    QWidget *reference = this;
    QPoint origin = pos();
    // TwoLevelsDeep climbs two parents and InCompound one. For example, a field at (10, 20) inside
    // a box at (100, 200), with InCompound set, gives origin (110, 220) in the box's parent's
    // coordinates.
    const int levels = (m_inputFlags & TwoLevelsDeep) ? 2 : (m_inputFlags & InCompound) ? 1 : 0;
    for (int level = 0; level < levels && reference->parentWidget(); ++level) {
        reference = reference->parentWidget();
        origin += reference->pos();
    }

    // Inside a screen the keypad becomes a child of the field's container; a field that is a
    // window of its own gets the keypad as a window beside it, on the screen.
    QWidget *container = reference->isWindow() ? nullptr : reference->parentWidget();
    const QScreen *screen = this->screen();
    // If the field has no screen, a 1920 x 1080 area is assumed.
    const QRect screenArea = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    QSize area = screenArea.size();
    if (container) {
        if (keypad->parentWidget() != container)
            keypad->setParent(container);
        area = container->size();
    } else if (keypad->parentWidget()) {
        keypad->setParent(nullptr, keypad->windowFlags() | Qt::Tool);
    }

    const int w = keypad->width();
    const int h = keypad->height();
    const int above = origin.y() - h - 5;
    int y = origin.y() + height() + 5;
    // Near the bottom of the screen the pad goes above the field, never over it.
    if (y + h > screenArea.height() - 50)
        y = qMin(y - h - 45, above);
    if (y + h >= area.height())
        y = above;
    // x is pulled left just enough for the pad's right edge to stay inside the area.
    const int x = origin.x() + w > area.width() ? area.width() - w : origin.x();
    keypad->move(x, y);
}
