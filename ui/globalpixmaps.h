#pragma once

#include <QPixmap>

// Images shared by all screens, loaded once at start-up in this order.
enum class GlobalPixmap {
    Logo,
    Background,
    Title,
    Line,
    Edit,
    SliderUp,
    SliderDown,
    SliderTrack,
    ButtonUp,
    ButtonDown,
    OutputOn,
    OutputOff,
    Origin,
    MoveUp,
    MoveDown,
    MoveLeft,
    MoveRight,
    EnlargeScale,
    ReductionScale,
    Count
};

// Loads every global pixmap; a missing file gives an empty pixmap.
void loadGlobalPixmaps();
const QPixmap &globalPixmap(GlobalPixmap pixmap);
