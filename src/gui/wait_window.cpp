#include "wait_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>
#include <exception>

#include "dialog_look.h"

namespace gui {

WaitWindow::WaitWindow(const QString& text, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(title);
    nameWidget(this, QStringLiteral("waitWindow"), title);
    setWindowModality(Qt::ApplicationModal);
    label_ = new QLabel(text, this);
    label_->setTextFormat(Qt::PlainText);  // paths and names, never markup
    label_->setAlignment(Qt::AlignCenter);
    nameWidget(label_, QStringLiteral("waitText"), text);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(label_);
    int textWidth = label_->fontMetrics().horizontalAdvance(text);
    resize(std::max(260, textWidth + 48), std::max(70, sizeHint().height()));
}

void WaitWindow::run(const std::function<void()>& action) {
    centreOnScreen(this);
    show();
    raise();
    // The work runs on this thread and paints nothing: wait until the window system has put
    // the window on the screen (mapping is asynchronous on some), then paint it once.
    QElapsedTimer shown;
    shown.start();
    do {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    } while (!(windowHandle() && windowHandle()->isExposed()) && shown.elapsed() < 1000);
    repaint();
    std::exception_ptr failure;
    running_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (action) action();
    } catch (...) {
        failure = std::current_exception();
    }
    QApplication::restoreOverrideCursor();
    running_ = false;
    hide();
    if (failure) std::rethrow_exception(failure);
}

void WaitWindow::closeEvent(QCloseEvent* event) {
    if (running_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void WaitWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

}  // namespace gui
