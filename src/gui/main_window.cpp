#include "main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImageReader>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <utility>

#include "button_bar.h"
#include "button_picture.h"
#include "message_bar.h"
#include "picture_dialog.h"
#include "wallpaper_area.h"

namespace gui {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), area_(new WallpaperArea(this)) {
    setObjectName("mainWindow");
    setAccessibleName("Sistemas");
    setCentralWidget(area_);
}

MainWindow::~MainWindow() = default;

void MainWindow::setDateTimeSettingsAction(std::function<void()> action) {
    dateTimeSettings_ = std::move(action);
}

bool MainWindow::hasWallpaper() const {
    return area_->hasWallpaper();
}

int MainWindow::screenWidth() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int MainWindow::screenHeight() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

void MainWindow::loadIcon() {
    icon_ = drawWindowIcon();
}

void MainWindow::createWindow(const std::string& title, const std::string& brushPicture) {
    const QString caption = QString::fromStdString(title);
    setWindowTitle(caption);
    setAccessibleName(caption);
    setWindowIcon(icon_);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    if (!brushPicture.empty()) {
        QImageReader reader(QString::fromStdString(brushPicture));
        reader.setDecideFormatFromContent(true);
        const QImage tile = reader.read();
        // A brush that cannot be read leaves the system's window colour.
        if (!tile.isNull()) {
            QPalette pal = palette();
            pal.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(tile)));
            setPalette(pal);
            setAutoFillBackground(true);
            hasBrush_ = true;
        }
    }
}

void MainWindow::setMessageBar(const std::string& contactLine) {
    messages_ = new MessageBar(this);
    messages_->setContactLine(QString::fromStdString(contactLine));
    connect(messages_, &MessageBar::dateTimeClicked, this, [this] {
        if (dateTimeSettings_) guarded(dateTimeSettings_);
    });
    setStatusBar(messages_);
}

bool MainWindow::setWallpaper(const std::string& picture, int width, int height) {
    return area_->setWallpaper(QString::fromStdString(picture), QSize(width, height));
}

void MainWindow::setHandCursor() {
    // The hand is shown over the bar and its buttons; ButtonBar sets it on itself.
}

void MainWindow::createButtonBar(int buttonWidth, int buttonHeight) {
    bar_ = new ButtonBar(this, QSize(buttonWidth, buttonHeight));
    connect(bar_, &ButtonBar::dockRequested, this, &MainWindow::dockBar);
    // The floating window's own title button (or a double click on its title) docks it too:
    // then it is laid out for the edge it went to, as the dock menu does. Queued, so that the
    // dock widget has finished docking before its title and layout change.
    connect(
        bar_, &QDockWidget::topLevelChanged, this,
        [this](bool floating) {
            if (bar_ && !floating && !bar_->isFloating())
                bar_->arrangeFor(dockWidgetArea(bar_), dockRoom());
        },
        Qt::QueuedConnection);
    addDockWidget(Qt::LeftDockWidgetArea, bar_);
    bar_->arrangeFor(Qt::LeftDockWidgetArea, dockRoom());
}

QSize MainWindow::dockRoom() const {
    // The bar is the window's only dock: at the left or right it has the height between the
    // top of the client area and the message bar, at the top or bottom the whole width.
    const int messageBar = messages_ ? messages_->sizeHint().height() : 0;
    return QSize(width(), height() - messageBar);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (bar_ && !bar_->isFloating() && bar_->isVisibleTo(this))
        bar_->arrangeFor(dockWidgetArea(bar_), dockRoom());
}

void MainWindow::addButton(const launcher::ButtonRow& row, std::function<void()> press) {
    bar_->addButton(row, [this, press = std::move(press)] { guarded(press); });
}

void MainWindow::floatButtonBar() {
    // The bar's tool window names this window as its owner (WM_TRANSIENT_FOR on X11), so this
    // window needs its native window before the bar's is made.
    winId();
    // Near the top-left corner of the client area; the window is not shown yet, so the place
    // is taken again once it is (see showMaximized).
    bar_->floatAt(mapToGlobal(QPoint(16, 16)));
}

void MainWindow::showBarAgainOnceOnScreen() {
    // A window manager keeps an owned window in front of its owner only when it already knows
    // the owner as one of its windows at the moment it takes the owned one on; openbox does
    // not look again when the owner comes later. The bar is shown before this window (its
    // buttons work while the start-up waits for its batch file), so once this window is on
    // the screen, and so known to the manager, the bar is shown anew for the manager to take
    // it on as this window's. Without a manager, or with one started later, this changes
    // nothing.
    QWindow* handle = windowHandle();
    if (!handle) return;
    auto reshow = [this] {
        if (!bar_ || !bar_->isFloating() || !bar_->isVisible()) return;
        const QPoint at = bar_->pos();
        bar_->hide();
        bar_->show();
        bar_->move(at);
    };
    if (handle->isExposed()) {
        QTimer::singleShot(0, this, reshow);
        return;
    }
    reshowBar_ = reshow;
    handle->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (reshowBar_ && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, this, std::exchange(reshowBar_, nullptr));
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::dockBar(Qt::DockWidgetArea area) {
    addDockWidget(area, bar_);
    bar_->arrangeFor(area, dockRoom());
}

void MainWindow::definePictureDialog() {
    // Defined once, owned by this window; the start-up never shows it.
    if (!pictureDialog_) pictureDialog_ = new PictureDialog(this);
}

PictureDialog* MainWindow::pictureDialog() const {
    return pictureDialog_;
}

void MainWindow::showMaximized(std::function<void()> onOpen) {
    // A button of the floating bar may have ended the program or closed the window while the
    // start-up was still waiting for its batch file.
    if (closed_ || pending_) return;
    // Where no window manager maximises (a bare X server), the window still covers the screen.
    if (const QScreen* s = QGuiApplication::primaryScreen()) setGeometry(s->availableGeometry());
    QMainWindow::showMaximized();
    if (bar_ && bar_->isFloating()) {
        bar_->move(mapToGlobal(QPoint(16, 16)));
        showBarAgainOnceOnScreen();
    }
    if (onOpen) guarded(onOpen);
}

void MainWindow::runEventLoop() {
    if (!closed_ && !pending_) loop_.exec();
    if (pending_) {
        std::exception_ptr e = pending_;
        pending_ = nullptr;
        std::rethrow_exception(e);
    }
}

void MainWindow::closeWindow() {
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    closed_ = true;
    if (bar_ && bar_->isFloating()) bar_->hide();
    loop_.quit();
    emit closed();
}

void MainWindow::guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        // Nothing may unwind through Qt's event dispatch: keep it for runEventLoop.
        if (!pending_) pending_ = std::current_exception();
        close();
        loop_.quit();
    }
}

void MainWindow::releaseButtonBar() {
    if (!bar_) return;
    removeDockWidget(bar_);
    delete bar_;
    bar_ = nullptr;
}

void MainWindow::releaseIcon() {
    setWindowIcon(QIcon());
    icon_ = QIcon();
}

}  // namespace gui
