#include "wait_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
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
    // Paint it before the work starts: the work runs on this thread.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
