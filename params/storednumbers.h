#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The fields of a stored row of space-separated integers: the system parameter rows and the
// region rows. Single spaces separate the fields; blanks around the row are dropped. A field
// that is not a whole number (a word, "4x", the empty field between two spaces) is unreadable:
// loaders never take it as 0, which would switch a camera or a check off, but mark the row
// damaged and take a fallback. A blank row has lost every value: each of the positions its
// loader reads is unreadable. A row that simply ends early is not damaged: its missing
// positions read as 0, as the shorter rows of older programs need.
class StoredNumbers
{
public:
    // positions: how many the loader reads, which a blank row has all lost.
    StoredNumbers(const QString &text, int positions);

    // Index 0 is position 1. Nothing when the field is missing or unreadable.
    std::optional<int> number(int index) const;
    bool isUnreadable(int index) const { return m_unreadable.contains(index); }
    // The text of a field as stored, for log lines.
    QString field(int index) const { return m_fields.value(index); }
    // Every unreadable field, also those beyond the positions a loader reads: a row that holds
    // anything but numbers was not written whole by this program.
    const QList<int> &unreadable() const { return m_unreadable; }
    bool isDamaged() const { return !m_unreadable.isEmpty(); }

private:
    QStringList m_fields;
    QList<int> m_unreadable;
};
