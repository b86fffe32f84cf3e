#include "button_menu_dialog.h"

#include <QFontMetrics>
#include <QKeyEvent>

#include "dialog_look.h"
#include "enter_button.h"

namespace gui {

QFont ButtonMenuDialog::menuFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setBold(true);
    // The height is whatever gives characters 8 pixels wide: take the largest such size.
    int best = 8;
    for (int px = 6; px <= 24; ++px) {
        font.setPixelSize(px);
        int w = QFontMetrics(font).horizontalAdvance(QLatin1Char('M'));
        if (w <= 8) best = px;
        if (w > 8) break;
    }
    font.setPixelSize(best);
    return font;
}

ButtonMenuDialog::ButtonMenuDialog(const QStringList& items, const QString& title, int width,
                                   QWidget* parent)
    : QDialog(parent) {
    // A caption bar with the title only: no close box, no system menu, no help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(title);
    nameWidget(this, QStringLiteral("BUTTONMENU"), title);
    setModal(true);
    const int n = int(items.size());
    setFixedSize(width, 30 * n + 32);

    const QFont font = menuFont();
    const int buttonWidth = 2 * int(width / 2.3);
    for (int i = 0; i < n && i < kMaxButtons; ++i) {
        auto* button = new EnterButton(items[i], this);
        button->setFont(font);
        button->setGeometry(20, 20 + 30 * i, buttonWidth, 24);
        QString plain = items[i];
        plain.remove(QLatin1Char('&'));
        nameWidget(button, QStringLiteral("item%1").arg(i + 1), plain.trimmed());
        connect(button, &QPushButton::clicked, this, [this, i] { choose(i + 1); });
        buttons_.push_back(button);
        qsizetype amp = items[i].indexOf(QLatin1Char('&'));
        accessKeys_.push_back(amp >= 0 && amp + 1 < items[i].size() ? items[i][amp + 1].toLower()
                                                                    : QChar());
    }
    for (size_t i = 1; i < buttons_.size(); ++i) setTabOrder(buttons_[i - 1], buttons_[i]);
    if (!buttons_.empty()) buttons_.front()->setFocus();
}

void ButtonMenuDialog::keyPressEvent(QKeyEvent* event) {
    // As in a Windows dialog, the access character presses its button with or without Alt.
    QString text = event->text();
    // With Alt some platforms give no text: the key code then names the character.
    if (text.isEmpty() && event->key() >= Qt::Key_Space && event->key() <= Qt::Key_AsciiTilde)
        text = QChar(event->key());
    if (text.size() == 1 && !(event->modifiers() & Qt::ControlModifier)) {
        QChar key = text[0].toLower();
        for (size_t i = 0; i < accessKeys_.size(); ++i) {
            if (!accessKeys_[i].isNull() && accessKeys_[i] == key) {
                choose(int(i) + 1);
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);  // Esc: reject, the choice stays 0
}

void ButtonMenuDialog::choose(int item) {
    choice_ = item;
    accept();
}

}  // namespace gui
