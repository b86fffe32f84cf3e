#pragma once
// A push button that is never a dialog's default button and that Enter presses only while it
// has the focus, as Windows dialog buttons behave. (Qt's dialog buttons are "auto default":
// Enter anywhere in the dialog would press one.)
#include <QPushButton>

namespace gui {

class EnterButton : public QPushButton {
    Q_OBJECT
  public:
    explicit EnterButton(const QString& text, QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace gui
