#pragma once

#include <QStringList>

class QRandomGenerator;

namespace PowerCut {

// Starts program with arguments, waits for the line "ready" on its output (its first whole
// round of work), lets it go on for a random time and kills it without warning, as a power cut
// would. The moment is drawn from at least as long as the program took to get ready (40 ms at
// least), so that it can fall anywhere in a round however slow the disk's syncs are on a busy
// machine. True when the program got that far and was killed while it ran.
bool killAtRandomMoment(const QString &program, const QStringList &arguments,
                        QRandomGenerator &random);

} // namespace PowerCut
