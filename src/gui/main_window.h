#pragma once
// The launcher's one main window: icon, tiled brush or stretched wallpaper, message bar and the
// button bar, as the start-up builds them through launcher::MainWindowPort. It runs the event
// loop until it is closed; an exception that escapes a button's action (the program's end) is
// caught in the slot, closes the window and is thrown again from runEventLoop.
#include <QEventLoop>
#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <exception>
#include <functional>

#include "launcher/main_window_port.h"

namespace gui {

class ButtonBar;
class MessageBar;
class PictureDialog;
class WallpaperArea;

class MainWindow : public QMainWindow, public launcher::MainWindowPort {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // What a click on the message bar's date or clock does (the system's settings).
    void setDateTimeSettingsAction(std::function<void()> action);

    ButtonBar* buttonBar() const { return bar_; }
    MessageBar* messageBar() const { return messages_; }
    bool hasWallpaper() const;
    bool hasBrush() const { return hasBrush_; }
    // The picture dialog defined at start-up (owned by this window, hidden), or nullptr.
    PictureDialog* pictureDialog() const;

    // --- launcher::MainWindowPort --------------------------------------------------------
    int screenWidth() const override;
    int screenHeight() const override;
    void loadIcon() override;
    void createWindow(const std::string& title, const std::string& brushPicture) override;
    void setMessageBar(const std::string& contactLine) override;
    bool setWallpaper(const std::string& picture, int width, int height) override;
    void setHandCursor() override;
    void createButtonBar(int buttonWidth, int buttonHeight) override;
    void addButton(const launcher::ButtonRow& row, std::function<void()> press) override;
    void floatButtonBar() override;
    void definePictureDialog() override;
    void showMaximized(std::function<void()> onOpen) override;
    void runEventLoop() override;
    void closeWindow() override;
    void releaseButtonBar() override;
    void releaseIcon() override;

  signals:
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Runs `action`; an exception is kept for runEventLoop and ends the loop.
    void guarded(const std::function<void()>& action);
    void dockBar(Qt::DockWidgetArea area);
    void showBarAgainOnceOnScreen();
    QSize dockRoom() const;

    QIcon icon_;
    bool hasBrush_ = false;
    WallpaperArea* area_;
    MessageBar* messages_ = nullptr;
    ButtonBar* bar_ = nullptr;
    QPointer<PictureDialog> pictureDialog_;
    QEventLoop loop_;
    bool closed_ = false;
    std::exception_ptr pending_;
    std::function<void()> dateTimeSettings_;
    std::function<void()> reshowBar_;  // waiting for this window's first exposure
};

}  // namespace gui
