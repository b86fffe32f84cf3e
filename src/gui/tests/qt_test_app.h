#pragma once
// The QApplication of the GUI tests (offscreen platform), and helpers to answer a modal dialog
// from inside its own event loop.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

namespace gui_test {

// Runs `step` on the modal widget once it is shown (polling the event loop briefly).
inline void whenModal(std::function<void(QWidget*)> step) {
    auto attempt = std::make_shared<std::function<void(int)>>();
    *attempt = [step, attempt](int left) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            step(modal);
        } else if (left > 0) {
            QTimer::singleShot(10, [attempt, left] { (*attempt)(left - 1); });
        }
    };
    QTimer::singleShot(0, [attempt] { (*attempt)(300); });
}

// Runs `body` under the desktop's font and under a large one (14 points), as a workstation may
// give other windows, and puts the desktop's font back.
inline void underDesktopFonts(const std::function<void(const QFont&)>& body) {
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPointSize(14);
    for (const QFont& font : {desktop, large}) {
        QApplication::setFont(font);
        body(font);
    }
    QApplication::setFont(desktop);
}

template <typename T>
T* child(QWidget* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

}  // namespace gui_test
