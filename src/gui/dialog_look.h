#pragma once
// Small pieces the dialogs share: the frame of the boxes, centring on the screen, the drawn "OK"
// picture of the bitmap buttons, and naming a widget for tests and screen readers in one call.
// Dialog sizes given in pixels are those of the client area; the window manager adds its frame.
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace gui {

// Gives a box or dialog the frame of a Windows message box: a caption with the window menu and
// a close box, asking for no minimise or maximise box. Call it before the window is shown.
void useBoxFrame(QWidget* box);

// Centres a top-level widget on the screen it belongs to (the owner's, else the primary).
void centreOnScreen(QWidget* window);

// The 8-point sans-serif dialog font that the dialog-unit layouts (dialog_units.h) were drawn
// for: the dialogs built from templates use it, so their texts fit whatever font the desktop
// gives other windows.
QFont templateFont();

// The width a window needs for a window manager to show `title` whole in the caption it draws:
// the title in a bold face of the desktop font (managers draw theirs no larger), beside as many
// buttons as a manager may put there (window menu, minimise, maximise and close), each about as
// wide as the caption is high.
int captionWidth(const QString& title);

// The picture of the "OK" bitmap buttons: a green tick and the word OK, drawn by code.
QPixmap okPicture(const QSize& size);

// Every widget carries an object name (tests find it) and an accessible name (screen readers).
inline void nameWidget(QWidget* w, const QString& objectName, const QString& accessibleName) {
    w->setObjectName(objectName);
    w->setAccessibleName(accessibleName);
}

}  // namespace gui
