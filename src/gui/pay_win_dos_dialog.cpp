#include "pay_win_dos_dialog.h"

#include "dialog_look.h"
#include "enter_button.h"

namespace gui {

PayWinDosDialog::PayWinDosDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Seleção de Versão da Payroll"));
    nameWidget(this, QStringLiteral("PAYWINDOS"), windowTitle());
    setModal(true);
    setFixedSize(320, 180);
    setFont(templateFont());

    auto* dos = new EnterButton(QStringLiteral("Versão DOS"), this);
    dos->setGeometry(30, 18, 100, 15);
    nameWidget(dos, QStringLiteral("versaoDos"), QStringLiteral("Versão DOS"));
    connect(dos, &QPushButton::clicked, this, [this] {
        choice_ = 1;
        accept();
    });
    auto* windows = new EnterButton(QStringLiteral("Versão WINDOWS"), this);
    windows->setGeometry(30, 54, 100, 15);
    nameWidget(windows, QStringLiteral("versaoWindows"), QStringLiteral("Versão WINDOWS"));
    connect(windows, &QPushButton::clicked, this, [this] {
        choice_ = 2;
        accept();
    });
    dos->setFocus();
}

}  // namespace gui
