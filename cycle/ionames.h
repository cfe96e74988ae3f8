#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The names under which the IO display shows the inputs and outputs. Each machine type has
// its own defaults from the message catalogue in the current language for the first five of
// each; the rest stay empty and the display numbers them.
//
// An installation can rename them in "name.txt": lines 1..4 name inputs 1..4 and lines 5..8
// outputs 1..4; a missing or empty line keeps the default, and a missing, empty or unreadable
// file means the defaults throughout.
struct IoNames
{
    static constexpr int kCount = 10;
    static constexpr int kNamedByFile = 4;

    std::array<QString, kCount> inputs;
    std::array<QString, kCount> outputs;

    // detectionMode 1 is the two-colour machine, 2 the turntable; every other mode has the
    // standard names (the custom process sets its own afterwards).
    static IoNames defaults(int detectionMode);
    // The defaults with the lines of "name.txt" as the parameter store read them.
    static IoNames forMode(int detectionMode, const std::optional<QStringList> &nameFileLines);
};
