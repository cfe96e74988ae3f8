#pragma once

#include <QString>

// The databases a fresh panel ships with, built from the SQL text kept with the sources.
namespace DefaultData {

// Creates "paraGroup/default/PARAM.db", "paraGroup/default/SN.db" and the working copies
// "PARAM.db" and "SN.db" in folder, each only when it is missing; existing files are never
// touched. A file appears only once it is complete.
bool create(const QString &folder, QString *error = nullptr);

// Builds one database at path from an SQL script (statements ending in ";", "--" comments).
bool build(const QString &path, const QString &script, QString *error = nullptr);

// The scripts of the two default databases.
QString parameterScript();
QString serialScript();

// The factory value of a sysparam row as the default parameter database holds it; empty when
// it has no such row.
QString parameterRow(const QString &key);

} // namespace DefaultData
