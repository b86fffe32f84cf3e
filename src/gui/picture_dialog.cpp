#include "picture_dialog.h"

#include <QPainter>

#include "dialog_look.h"
#include "dialog_units.h"

namespace gui {

PictureDialog::PictureDialog(QWidget* owner) : QDialog(owner) {
    // A pop-up with a border and sizing frame but no caption bar and no system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    nameWidget(this, QStringLiteral("DLGRATO"), QStringLiteral("Imagem"));
    setModal(false);
    resize(du::size(266, 184));
}

void PictureDialog::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

QPoint PictureDialog::templatePosition() const {
    QPoint offset = du::point(195, 66);
    if (QWidget* owner = parentWidget()) return owner->mapToGlobal(offset);
    return offset;
}

void PictureDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (picture_.isNull()) return;  // the background only
    QPainter painter(this);
    // At its own size: neither stretched nor cut to fit; what lies beyond is not seen.
    painter.drawPixmap(QPoint(0, 0), picture_);
}

void RATO400(QWidget* focusBack, PictureDialog* dialog, const QPixmap& picture) {
    if (!dialog) return;
    dialog->setPicture(picture);
    if (!dialog->isVisible()) dialog->move(dialog->templatePosition());
    dialog->show();
    if (focusBack) {
        focusBack->activateWindow();
        focusBack->setFocus();
    }
}

}  // namespace gui
