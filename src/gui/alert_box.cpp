#include "alert_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "dialog_look.h"
#include "enter_button.h"

namespace gui {

AlertBox::AlertBox(const QString& text, const QString& title, QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(title);
    nameWidget(this, QStringLiteral("alertBox"), title);
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    nameWidget(icon, QStringLiteral("icon"), title);
    auto* box = new QPlainTextEdit(text, this);
    box->setReadOnly(true);
    box->setMinimumSize(360, 80);
    nameWidget(box, QStringLiteral("alertText"), title);

    auto* ok = new EnterButton(QStringLiteral("&OK"), this);
    nameWidget(ok, QStringLiteral("ok"), QStringLiteral("OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(box, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
    ok->setFocus();
}

}  // namespace gui
