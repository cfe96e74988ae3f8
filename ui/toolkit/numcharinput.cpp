/*
 * Builds one shared full keyboard on demand. It is a child of the home widget when one is known,
 * and a frameless tool window on top otherwise. Letter keys carry ids running row by row; setMode
 * writes their labels from the row table for lower case, upper case or punctuation, and every show
 * starts in lower case. Keys append to, and backspace trims, whatever Edit::current() returns.
 */
#include "ui/toolkit/numcharinput.h"

#include "base/messagecatalogue.h"
#include "ui/toolkit/colorbutton.h"
#include "ui/toolkit/edit.h"

#include <QButtonGroup>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

// firstId is the id of the row's leftmost key, and x and y are that key's position. setMode
// fetches a button for every character, so each row's three strings keep the length of the lower
// one.
struct KeyRow
{
    int firstId;
    int y;
    int x;
    const char *lower;
    const char *upper;
    const char *punctuation;
};

// The digit row never changes; the three letter rows change with the mode.
const KeyRow kRows[] = {
        {0, 10, 10, "1234567890_", "1234567890_", "1234567890_"},
        {11, 80, 42, "qwertyuiop", "QWERTYUIOP", "-=[]\\;',./"},
        {21, 150, 62, "asdfghjkl", "ASDFGHJKL", "@#$%^?*()"},
        {30, 220, 106, "zxcvbnm", "ZXCVBNM", "`~!{}:\""},
};

QPointer<NumCharInput> &sharedKeyboard()
{
    // The QPointer reads as null once the keyboard is destroyed, so the next shared() builds a new
    // one.
    static QPointer<NumCharInput> keyboard;
    return keyboard;
}

QPointer<QWidget> &sharedHome()
{
    static QPointer<QWidget> home;
    return home;
}

} // namespace

void NumCharInput::createShared(QWidget *home)
{
    sharedHome() = home;
    // An existing keyboard keeps its parent; only the remembered home changes.
    if (!sharedKeyboard())
        sharedKeyboard() = new NumCharInput(home);
}

NumCharInput *NumCharInput::shared()
{
    // Before any createShared the home is null, so the keyboard becomes a top-level tool window.
    if (!sharedKeyboard())
        sharedKeyboard() = new NumCharInput(sharedHome());
    return sharedKeyboard();
}

bool NumCharInput::sharedVisible()
{
    return sharedKeyboard() && sharedKeyboard()->isVisible();
}

void NumCharInput::hideShared()
{
    if (sharedVisible())
        sharedKeyboard()->hide();
}

NumCharInput::NumCharInput(QWidget *parent)
    : QWidget(parent,
              parent ? Qt::WindowFlags()
                     : Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("NumCharInput"));
    setFixedSize(785, 295);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    hide();

    m_keys = new QButtonGroup(this);
    for (const KeyRow &row : kRows) {
        const int count = int(qstrlen(row.lower));
        for (int i = 0; i < count; ++i) {
            auto *key = new ColorButton(this);
            key->setFocusPolicy(Qt::NoFocus);
            // Keys are 65 px on a 70 px pitch: the eleventh key of the digit row starts at 10 + 10
            // * 70 = 710 and ends at 775, inside the 785 px width.
            key->setGeometry(row.x + i * 70, row.y, 65, 65);
            m_keys->addButton(key, row.firstId + i);
        }
    }
    connect(m_keys, &QButtonGroup::idClicked, this, &NumCharInput::setContent);

    auto makeModeKey = [this](int x, int y) {
        auto *key = new ColorButton(this);
        key->setFocusPolicy(Qt::NoFocus);
        key->setGeometry(x, y, 80, 65);
        return key;
    };
    // On the 785 px keyboard these keys sit at x 695, and at 605 for backspace.
    m_punctuationKey = makeModeKey(width() - 90, 150);
    m_capsKey = makeModeKey(10, 220);
    ColorButton *backspace = makeModeKey(width() - 180, 220);
    ColorButton *confirm = makeModeKey(width() - 90, 220);
    backspace->setText(::text(Msg::Backspace));
    confirm->setText(::text(Msg::Confirm));
    connect(m_punctuationKey, &QPushButton::clicked, this, &NumCharInput::SlotChgChar_Punc);
    connect(m_capsKey, &QPushButton::clicked, this, &NumCharInput::SlotCap);
    connect(backspace, &QPushButton::clicked, this, &NumCharInput::eraseContent);
    connect(confirm, &QPushButton::clicked, this, &NumCharInput::HideUpdate);

    setMode(LowerCase);
}

QString NumCharInput::keyText(int id) const
{
    const QAbstractButton *key = m_keys->button(id);
    return key ? key->text() : QString();
}

void NumCharInput::setContent(int id)
{
    Edit *edit = Edit::current();
    if (!edit)
        return;
    // Appends only the first character of the label at the end, whatever the cursor position, then
    // moves the cursor to the end without selecting.
    edit->setText(edit->text() + keyText(id).left(1));
    edit->end(false);
}

void NumCharInput::eraseContent()
{
    Edit *edit = Edit::current();
    if (!edit)
        return;
    QString shown = edit->text();
    // chop(1) leaves an empty text empty.
    shown.chop(1);
    edit->setText(shown);
}

void NumCharInput::HideUpdate()
{
    if (!isVisible())
        return;
    hide();
    // As a child, the keyboard leaves its area on the parent to be repainted.
    if (parentWidget())
        parentWidget()->update();
}

void NumCharInput::SlotChgChar_Punc()
{
    // Both toggles return to lower case from their own mode; from upper case, this one goes
    // straight to punctuation.
    setMode(m_mode == Punctuation ? LowerCase : Punctuation);
}

void NumCharInput::SlotCap()
{
    setMode(m_mode == UpperCase ? LowerCase : UpperCase);
}

void NumCharInput::setMode(Mode mode)
{
    m_mode = mode;
    for (const KeyRow &row : kRows) {
        const char *letters = mode == UpperCase ? row.upper
                : mode == Punctuation           ? row.punctuation
                                                : row.lower;
        const QString keys = QString::fromLatin1(letters);
        for (int i = 0; i < keys.size(); ++i)
            m_keys->button(row.firstId + i)->setText(keys.at(i));
    }
    m_punctuationKey->setText(::text(mode == Punctuation ? Msg::Character : Msg::Symbol));
    m_capsKey->setText(::text(mode == UpperCase ? Msg::Capital : Msg::Lower));
}

void NumCharInput::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QColor(0x19, 0x15, 0x32));
    painter.setBrush(QColor(255, 251, 240, 200));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void NumCharInput::showEvent(QShowEvent *event)
{
    // Runs before the base handler, so the labels are already in lower case when the keyboard
    // appears.
    setMode(LowerCase);
    QWidget::showEvent(event);
}

void NumCharInput::mousePressEvent(QMouseEvent *event)
{
    // A touch between the keys must not reach the screen underneath.
    event->accept();
}

void NumCharInput::mouseReleaseEvent(QMouseEvent *event)
{
    // The release is accepted as well, so it does not reach the parent either.
    event->accept();
}
