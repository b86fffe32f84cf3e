#pragma once
// BUTTONMENU's dialog: one push button per item (the first 20), one above the other, in a
// fixed-pitch bold font 8 pixels wide per character. Client area `width` by 30 x n + 32 pixels
// (n counts every item); button i at (20, 20 + 30 (i - 1)), 2 x floor(width / 2.3) by 24 pixels.
// A button's press, or the key of its access character, chooses it; Esc gives 0. No close box.
#include <QDialog>
#include <QFont>
#include <QStringList>
#include <vector>

class QPushButton;

namespace gui {

class ButtonMenuDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kMaxButtons = 20;

    // `items` as BUTTONMENU prepared them: "&" in front, padded to a common length.
    ButtonMenuDialog(const QStringList& items, const QString& title, int width,
                     QWidget* parent = nullptr);

    int choice() const { return choice_; }
    const std::vector<QPushButton*>& buttons() const { return buttons_; }

    // "Courier New" bold (or the system's fixed-pitch font), sized so a character is 8 wide.
    static QFont menuFont();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void choose(int item);

    int choice_ = 0;
    std::vector<QPushButton*> buttons_;
    std::vector<QChar> accessKeys_;  // lower-case access character per button
};

}  // namespace gui
