#pragma once
// The pictures of the launcher, drawn by code: the buttons' bitmaps (168 x 40, 24 bits, a blue
// oval carrying the name in bright italic letters on a grey ground) and the window icon.
#include <QIcon>
#include <QImage>
#include <QString>

namespace gui {

inline constexpr int kPictureWidth = 168;
inline constexpr int kPictureHeight = 40;

// The picture of a button that shows `paintedName`; long names go on two lines.
QImage drawButtonPicture(const QString& paintedName);

// The window icon (ICONEVD).
QIcon drawWindowIcon();

}  // namespace gui
