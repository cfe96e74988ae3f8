/*
 * Splits a stored row into space-separated fields and records, once at construction, the indices
 * of the fields that do not read as whole numbers.
 */
#include "params/storednumbers.h"

namespace {

QStringList fieldsOf(const QString &text, int positions)
{
    const QString row = text.trimmed();
    // Splitting on single spaces turns a double space into an empty field, which counts as
    // unreadable.
    if (!row.isEmpty())
        return row.split(QLatin1Char(' '));
    // An empty or blank row yields one empty, unreadable field per position, so parse() leaves
    // every position as it was rather than zeroing it.
    QStringList lost;
    for (int i = 0; i < positions; ++i)
        lost << QString();
    return lost;
}

} // namespace

StoredNumbers::StoredNumbers(const QString &text, int positions)
    : m_fields(fieldsOf(text, positions))
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!number(i))
            m_unreadable.append(i);
    }
}

std::optional<int> StoredNumbers::number(int index) const
{
    bool ok = false;
    const int value = m_fields.value(index).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}
