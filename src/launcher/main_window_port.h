#pragma once
// What the start-up needs of the main window, kept free of any GUI kit so that the start-up
// runs in tests: the Qt main window implements it, tests record the calls.
#include <functional>
#include <string>

#include "button_row.h"

namespace launcher {

class MainWindowPort {
  public:
    virtual ~MainWindowPort() = default;

    // Screen size in pixels (the wallpaper is stretched to it).
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;

    virtual void loadIcon() = 0;  // the window icon ICONEVD
    // Creates the hidden main window. `brushPicture` (host path, "" for none) is tiled over
    // its background.
    virtual void createWindow(const std::string& title, const std::string& brushPicture) = 0;
    // Message bar: the contact line at the left, a date and a clock at the right.
    virtual void setMessageBar(const std::string& contactLine) = 0;
    // Draws the picture (host path) stretched to width x height from the client area's
    // top-left corner on every repaint. False, and nothing drawn, when it cannot be read.
    virtual bool setWallpaper(const std::string& picture, int width, int height) = 0;
    virtual void setHandCursor() = 0;
    // The bar, docked at the left, with buttons of the given size.
    virtual void createButtonBar(int buttonWidth, int buttonHeight) = 0;
    // Adds a button below the earlier ones; `press` runs on every press.
    virtual void addButton(const ButtonRow& row, std::function<void()> press) = 0;
    // Makes the bar a floating tool window with two columns and a dock menu.
    virtual void floatButtonBar() = 0;
    // The picture dialog, owned by the main window and not shown.
    virtual void definePictureDialog() = 0;
    // Shows the window maximised; `onOpen` runs once as it opens.
    virtual void showMaximized(std::function<void()> onOpen) = 0;
    // Runs the event loop until the window is closed. An exception that escaped a button's
    // action (the program's end) closes the window and is thrown again from here.
    virtual void runEventLoop() = 0;
    virtual void closeWindow() = 0;
    // Shut-down: drops the bar with its buttons, then the icon.
    virtual void releaseButtonBar() = 0;
    virtual void releaseIcon() = 0;
};

}  // namespace launcher
