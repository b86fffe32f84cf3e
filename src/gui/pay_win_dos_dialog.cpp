#include "pay_win_dos_dialog.h"

#include <QFontMetrics>

#include "dialog_look.h"
#include "enter_button.h"

namespace gui {

namespace {
// Room the style keeps between a push button's frame and its label, on each side.
constexpr int kLabelMargin = 4;
}  // namespace

PayWinDosDialog::PayWinDosDialog(QWidget* parent) : QDialog(parent) {
    useBoxFrame(this);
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
    // The buttons are small (100 by 15); the labels take the largest font in which the longer
    // one is read whole instead of being clipped at both ends.
    QFont font = dos->font();
    for (int px = 12; px > 6; --px) {
        font.setPixelSize(px);
        const QFontMetrics fm(font);
        if (fm.horizontalAdvance(windows->text()) <= 100 - 2 * kLabelMargin && fm.height() <= 15)
            break;
    }
    dos->setFont(font);
    windows->setFont(font);
    dos->setFocus();
}

}  // namespace gui
