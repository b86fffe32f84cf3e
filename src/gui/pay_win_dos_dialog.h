#pragma once
// PAYWINDOS: "Seleção de Versão da Payroll", two buttons: "Versão DOS" chooses 1, "Versão
// WINDOWS" 2; closing it any other way leaves 2.
#include <QDialog>

namespace gui {

class PayWinDosDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PayWinDosDialog(QWidget* parent = nullptr);
    int choice() const { return choice_; }

  private:
    int choice_ = 2;
};

}  // namespace gui
