#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

// The one look of the panel: font, palette and the painted frame shared by the boxes.
namespace ToolkitLook {

inline const QColor kDarkPanel {0x35, 0x3D, 0x45}; // "#353D45"
inline const QColor kDarkBody {0x26, 0x2E, 0x34}; // "#262E34"
inline const QColor kAccentBlue {0x26, 0x87, 0xF2}; // "#2687F2"
inline const QColor kWarningRed {0xF2, 0x4C, 0x3F}; // "#F24C3F"
inline const QColor kOkGreen {0x4C, 0xAF, 0x50}; // "#4CAF50"
inline const QColor kHighlightYellow {0xFF, 0xC1, 0x07}; // "#FFC107"
// Text of a control that cannot be used now.
inline const QColor kDisabledText {0x80, 0x86, 0x8C}; // "#80868C"

// The screens ask for "SimHei"; start-up maps it onto the installed CJK font.
QFont font(int pointSize);
// The same face at a size in pixels, where a layout counts on the glyph width (a digit is half
// as wide as the font is high).
QFont pixelFont(int pixelSize);

// The toolkit's pictures live in this library's resources, which a static library registers
// only when asked.
void ensureResources();

// The frame of QuestionBox, Warnbox and the login box: a 60-pixel title bar in "#353D45" over a
// body in
// "#262E34", the title in white SimHei 15 at (15, 15). Call from the box's paintEvent.
void paintBox(QWidget *box, const QString &title);

} // namespace ToolkitLook
