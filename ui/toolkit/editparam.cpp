/*
 * Turns keypad presses into arithmetic on the owning EditBox's stored integer instead of text
 * edits, then lets the box settle and show the result through CheckRange. A non-empty unit adds a
 * label inside the field; its width is reserved as right text margin, and each text change moves
 * the label to follow the centred number.
 */
#include "ui/toolkit/editparam.h"

#include "ui/toolkit/editbox.h"

#include <QLabel>
#include <cmath>

EditParam::EditParam(EditBox *box, const QString &unit, QWidget *parent)
    : Edit(Numeric | InCompound, parent), m_box(box)
{
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignCenter);
    if (unit.isEmpty())
        return;
    m_unitLabel = new QLabel(unit, this);
    m_unitLabel->resize(unit.size() * 16 + 10, 35);
    m_unitLabel->setAlignment(Qt::AlignCenter);
    m_unitLabel->setStyleSheet(QStringLiteral("color: #2687F2;font-family: SimHei;font-size: "
                                              "18px;background-color: transparent"));
    setTextMargins(0, 0, m_unitLabel->width(), 0);
    connect(this, &QLineEdit::textChanged, this, &EditParam::ChangeLabelP);
}

void EditParam::insertKey(const QString &key, bool replace)
{
    // QString::toInt gives 0 for a non-digit, so such a key enters a 0; with replace false and
    // value 12, key "7" gives 12 * 10 + 7 = 127.
    const qint64 digit = key.left(1).toInt();
    const qint64 typed = replace ? digit : qint64(m_box->value()) * 10 + digit;
    // Clamped to the int range first; CheckRange then applies the box's own range.
    m_box->setInputValue(int(qBound<qint64>(INT_MIN, typed, INT_MAX)));
    m_box->CheckRange();
}

void EditParam::eraseKey(bool &)
{
    // Drops the last digit by integer division, 127 giving 12; the emptied flag is not read or
    // changed.
    m_box->setInputValue(m_box->value() / 10);
    m_box->CheckRange();
}

void EditParam::ChangeLabelP(const QString &text)
{
    if (!m_unitLabel)
        return;
    // With text "12", textWidth is 27; a field 200 wide and a two-character unit label (2 * 16 +
    // 10 = 42) put the label at x (27 + 200 - 42) / 2 = 92.
    const int textWidth = int(std::floor(13.5 * text.size()));
    m_unitLabel->move((textWidth + width() - m_unitLabel->width()) / 2,
                      (height() - m_unitLabel->height()) / 2);
}
