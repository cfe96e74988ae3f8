/*
 * Keeps one table of pixmaps indexed by GlobalPixmap. loadGlobalPixmaps fills it from a parallel
 * array of paths. globalPixmap returns a reference into the table, so callers see real images only
 * after loading has run.
 */
#include "ui/globalpixmaps.h"

#include "ui/toolkit/toolkitlook.h"

#include <array>

namespace {

constexpr int kCount = static_cast<int>(GlobalPixmap::Count);

// Paths pair with enum values by position, so a new enum value needs its path at the same place.
// Paths starting with ":" are Qt resources; the rest are relative to the working directory.
const std::array<const char *, kCount> kFiles = {
        "./images/logo.bmp",
        "./images/background.png",
        "./images/title.png",
        "./images/line.png",
        "./images/edit.png",
        ":/slideru.png",
        ":/sliderd.png",
        ":/slidert.png",
        "./images/buttonu.png",
        "./images/buttond.png",
        "./images/OUT1.png",
        "./images/OUT0.png",
        "./images/Origin.png",
        "./images/MoveUp.png",
        "./images/MoveDown.png",
        "./images/MoveLeft.png",
        "./images/MoveRight.png",
        "./images/EnlargeScale.png",
        "./images/ReductionScale.png",
};

// The function-local static builds the table on first use rather than during static
// initialisation.
std::array<QPixmap, kCount> &pixmaps()
{
    static std::array<QPixmap, kCount> loaded;
    return loaded;
}

} // namespace

void loadGlobalPixmaps()
{
    // The slider pictures are the toolkit's compiled-in resources.
    ToolkitLook::ensureResources();
    for (int i = 0; i < kCount; ++i)
        pixmaps()[i] = QPixmap(QString::fromLatin1(kFiles[i]));
}

const QPixmap &globalPixmap(GlobalPixmap pixmap)
{
    return pixmaps()[static_cast<int>(pixmap)];
}
