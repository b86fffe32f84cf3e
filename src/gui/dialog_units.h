#pragma once
// Dialog units to pixels. Our dialogs keep the layouts of the Windows dialog templates they
// stand in for, whose coordinates are dialog units of the 8-point sans-serif dialog font. At
// 96 dpi that font's base units are 6 pixels across (average character width) and 13 pixels
// down (character height); a horizontal unit is a quarter of the first, a vertical unit an
// eighth of the second, rounded to the nearest pixel as Windows does. So 266 x 184 units come
// to 399 x 299 pixels: the "about 400 by 300" the picture dialog was drawn for.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace gui::du {

constexpr int kBaseX = 6;   // pixels per 4 horizontal dialog units
constexpr int kBaseY = 13;  // pixels per 8 vertical dialog units

// Rounds half away from zero, like MulDiv.
constexpr int x(int units) {
    return (units * kBaseX * 2 + 4) / 8;
}
constexpr int y(int units) {
    return (units * kBaseY * 2 + 8) / 16;
}

inline QPoint point(int ux, int uy) {
    return {x(ux), y(uy)};
}
inline QSize size(int uw, int uh) {
    return {x(uw), y(uh)};
}
// A control's rectangle: both corners are converted, so neighbouring controls never overlap
// by a rounding pixel.
inline QRect rect(int ux, int uy, int uw, int uh) {
    return QRect(QPoint(x(ux), y(uy)), QPoint(x(ux + uw) - 1, y(uy + uh) - 1));
}

}  // namespace gui::du
