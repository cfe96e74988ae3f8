#pragma once

#include "params/storednumbers.h"
#include "params/systemparameters.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The integer rows of table sysparam and the record fields behind their positions. Loading and
// saving walk the same table, so a position can never be read into one field and written from
// another by mistake.
namespace ParameterRows {

enum class Use {
    Load, // position 1 of "numFailDetect" is detectionMode
    Save, // position 1 of "numFailDetect" is detectionModeSetting
};

struct Row
{
    QString key;
    QVector<int *> positions; // position 1 first
};

// Every integer row, in the order they are loaded. Position 13 of "system2" is the
// process-wide languageIndex.
QVector<Row> rows(SystemParameters &record, Use use);

// The keys in load and in save order; both include the text row "password".
const QStringList &loadOrder();
const QStringList &saveOrder();

// Reads a stored row into the positions. A missing number reads as 0; an unreadable one leaves
// its position as it was, for the loader to give it a fallback.
void parse(const StoredNumbers &stored, const QVector<int *> &positions);
QString format(const QVector<int *> &positions);

// Rows a load inserts when they are missing, with their inserted values.
const QStringList &insertedWhenMissing();
QString insertedValue(const QString &key);

} // namespace ParameterRows
