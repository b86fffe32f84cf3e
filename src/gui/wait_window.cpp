#include "wait_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <exception>

#include "dialog_look.h"

namespace gui {

namespace {
constexpr int kMarginX = 24;

// The text in lines no wider than `width`: broken at blanks, and a word wider than that alone
// (a long path) shortened in its middle, so that its drive and its file name stay in view.
QString fitText(const QString& text, const QFontMetrics& fm, int width) {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        bool first = true;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString shown = fm.horizontalAdvance(word) > width
                                      ? fm.elidedText(word, Qt::ElideMiddle, width)
                                      : word;
            const QString longer = first ? shown : line + QLatin1Char(' ') + shown;
            if (!first && !line.isEmpty() && fm.horizontalAdvance(longer) > width) {
                lines << line;
                line = shown;
            } else {
                line = longer;
            }
            first = false;
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}
}  // namespace

WaitWindow::WaitWindow(const QString& text, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(title);
    nameWidget(this, QStringLiteral("waitWindow"), title);
    setWindowModality(Qt::ApplicationModal);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);  // paths and names, never markup
    label_->setAlignment(Qt::AlignCenter);
    nameWidget(label_, QStringLiteral("waitText"), text);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMarginX, 16, kMarginX, 16);
    layout->addWidget(label_);
    // One line as wide as the text, within the screen: a text too long for it (a backup into a
    // deep folder) is broken into lines, a path longer than a line shortened in its middle.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    const int widest = std::max(100, screenWidth - 2 * kMarginX - 64);
    const QFontMetrics fm = label_->fontMetrics();
    const QString shown = fm.horizontalAdvance(text) > widest ? fitText(text, fm, widest) : text;
    label_->setText(shown);
    int textWidth = 0;
    for (const QString& line : shown.split(QLatin1Char('\n')))
        textWidth = std::max(textWidth, fm.horizontalAdvance(line));
    resize(std::max(260, textWidth + 2 * kMarginX), std::max(70, sizeHint().height()));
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
