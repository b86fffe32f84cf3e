#include "periodo_dialog.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>

#include "date_edit.h"
#include "dialog_look.h"
#include "dialog_units.h"
#include "enter_button.h"

namespace gui {

namespace {
// An edit of the template's 12 units holds a date of the 8-point font only just; where the font
// the workstation finds needs more, the edit grows about its middle (still level with its
// label), into the room the template leaves around it, so that no digit is cut.
void holdWholeLine(QLineEdit* edit) {
    const int missing = edit->minimumSizeHint().height() - edit->height();
    if (missing <= 0) return;
    edit->setGeometry(edit->geometry().adjusted(0, -missing / 2, 0, missing - missing / 2));
}
}  // namespace

PeriodoDialog::PeriodoDialog(rt::Date initial, rt::Date final, QWidget* parent)
    : QDialog(parent), initialValue_(initial), finalValue_(final) {
    // Caption bar and sizing border, no system menu and no help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Período"));
    nameWidget(this, QStringLiteral("PERIODO"), QStringLiteral("Período"));
    resize(du::size(132, 86));
    setFont(templateFont());

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setGeometry(du::rect(4, 6, 123, 54));
    nameWidget(frame, QStringLiteral("frame"), QStringLiteral("Período"));

    auto* initialLabel = new QLabel(QStringLiteral("Data Inicial:"), this);
    initialLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    initialLabel->setGeometry(du::rect(16, 19, 42, 8));
    nameWidget(initialLabel, QStringLiteral("initialLabel"), QStringLiteral("Data Inicial:"));
    auto* finalLabel = new QLabel(QStringLiteral("Data Final:"), this);
    finalLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    finalLabel->setGeometry(du::rect(16, 40, 42, 8));
    nameWidget(finalLabel, QStringLiteral("finalLabel"), QStringLiteral("Data Final:"));

    initialEdit_ = new DateEdit(this);
    initialEdit_->setGeometry(du::rect(64, 17, 51, 12));
    initialEdit_->setDate(initial);
    nameWidget(initialEdit_, QStringLiteral("edit101"), QStringLiteral("Data Inicial"));
    initialLabel->setBuddy(initialEdit_);

    finalEdit_ = new DateEdit(this);
    finalEdit_->setGeometry(du::rect(64, 38, 51, 12));
    finalEdit_->setDate(final);
    nameWidget(finalEdit_, QStringLiteral("edit102"), QStringLiteral("Data Final"));
    finalLabel->setBuddy(finalEdit_);
    holdWholeLine(initialEdit_);
    holdWholeLine(finalEdit_);

    ok_ = new EnterButton(QString(), this);
    QRect okRect = du::rect(47, 66, 38, 14);
    ok_->setGeometry(okRect);
    ok_->setIcon(QIcon(okPicture(QSize(okRect.width() - 8, okRect.height() - 6))));
    ok_->setIconSize(QSize(okRect.width() - 8, okRect.height() - 6));
    nameWidget(ok_, QStringLiteral("button201"), QStringLiteral("OK"));
    connect(ok_, &QPushButton::clicked, this, &PeriodoDialog::onOk);

    setTabOrder(initialEdit_, finalEdit_);
    setTabOrder(finalEdit_, ok_);
    initialEdit_->setFocus();
    lastEdit_ = initialEdit_;

    connect(qApp, &QApplication::focusChanged, this, &PeriodoDialog::onFocusChanged);
}

rt::Date PeriodoDialog::initial() const {
    return initialValue_;
}
rt::Date PeriodoDialog::final() const {
    return finalValue_;
}

bool PeriodoDialog::finalMayBeLeft() const {
    auto finalDate = finalEdit_->date();
    auto initialDate = initialEdit_->date();
    if (!finalDate) return false;  // not a date at all
    rt::Date from = initialDate ? *initialDate : initialValue_;
    return !(*finalDate < from);
}

bool PeriodoDialog::focusNextPrevChild(bool next) {
    QWidget* current = focusWidget();
    if (current == finalEdit_ && !finalMayBeLeft()) return true;  // stays; the key is used up
    if (current == initialEdit_ && !initialEdit_->date()) return true;
    return QDialog::focusNextPrevChild(next);
}

void PeriodoDialog::onFocusChanged(QWidget* old, QWidget* now) {
    // A mouse click elsewhere in the dialog: the edit takes the focus back at once.
    if (!now || now->window() != this) return;  // another window, or none of ours
    if (old == finalEdit_ && now != finalEdit_) {
        if (!finalMayBeLeft()) {
            finalEdit_->setFocus();
            return;
        }
        finalValue_ = *finalEdit_->date();
    }
    if (old == initialEdit_ && now != initialEdit_) {
        if (auto d = initialEdit_->date()) {
            initialValue_ = *d;
        } else {
            initialEdit_->setFocus();
            lastEdit_ = initialEdit_;
            return;
        }
    }
    if (now == finalEdit_ || now == initialEdit_) lastEdit_ = static_cast<DateEdit*>(now);
}

void PeriodoDialog::onOk() {
    // The button takes the focus from the edit being left, so the edit's own check decides.
    if (lastEdit_ == finalEdit_ && !finalMayBeLeft()) {
        finalEdit_->setFocus();
        return;
    }
    if (lastEdit_ == initialEdit_ && !initialEdit_->date()) {
        initialEdit_->setFocus();
        return;
    }
    if (auto d = initialEdit_->date()) initialValue_ = *d;
    if (lastEdit_ == finalEdit_) finalValue_ = *finalEdit_->date();
    accept();
}

void PeriodoDialog::reject() {
    // Esc closes without a check: each edit passes what it may pass.
    if (auto d = initialEdit_->date()) initialValue_ = *d;
    if (finalMayBeLeft()) finalValue_ = *finalEdit_->date();
    QDialog::reject();
}

}  // namespace gui
