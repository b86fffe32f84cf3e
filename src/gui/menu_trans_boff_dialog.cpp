#include "menu_trans_boff_dialog.h"

#include "dialog_look.h"
#include "dialog_units.h"
#include "enter_button.h"

namespace gui {

MenuTransBoffDialog::MenuTransBoffDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Transferência de Arquivos"));
    nameWidget(this, QStringLiteral("MENUTRANBOFF"), windowTitle());
    setModal(true);
    resize(du::size(231, 86));
    setFont(templateFont());

    struct Item {
        int id;
        const char* text;
        int top;
    };
    const Item items[] = {{201, "Gerar arquivo de transferência", 13},
                          {202, "Restaurar arquivo de transferência", 36},
                          {299, "Encerrar", 59}};
    QWidget* first = nullptr;
    for (const Item& item : items) {
        QString text = QString::fromUtf8(item.text);
        auto* button = new EnterButton(text, this);
        button->setGeometry(du::rect(10, item.top, 210, 14));
        nameWidget(button, QStringLiteral("button%1").arg(item.id), text);
        const int id = item.id;
        connect(button, &QPushButton::clicked, this, [this, id] {
            choice_ = id;
            accept();
        });
        if (!first) first = button;
    }
    first->setFocus();
}

}  // namespace gui
