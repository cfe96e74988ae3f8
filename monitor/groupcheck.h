#pragma once

#include <QString>

// Whether a stored parameter group would judge what it enables. A group switch restarts the
// program on the group's parameters; one whose enabled camera has an enabled detection without
// regions would check nothing there, and that is for an operator to decide on the panel, never
// for a remote command.
namespace GroupCheck {

// Empty when every enabled camera below cameras has regions in each detection the group
// enables; otherwise why not, as a text for the operation record. A group whose parameter
// database is missing, damaged or unreadable is refused as well. The group's "PARAM.db" is read
// through a connection of its own, closed before returning; the live one is not touched.
QString refusal(const QString &group, int cameras);

} // namespace GroupCheck
