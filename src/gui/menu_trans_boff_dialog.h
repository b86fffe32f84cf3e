#pragma once
// MENUTRANBOFF, the transfer menu: "Gerar arquivo de transferência" (201), "Restaurar arquivo
// de transferência" (202), "Encerrar" (299). The choice is the pressed button's number, 0 for
// Esc. Caption bar without system menu, so no close box.
#include <QDialog>

namespace gui {

class MenuTransBoffDialog : public QDialog {
    Q_OBJECT
  public:
    explicit MenuTransBoffDialog(QWidget* parent = nullptr);
    int choice() const { return choice_; }

  private:
    int choice_ = 0;
};

}  // namespace gui
