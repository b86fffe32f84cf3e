#include "dlg_get_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "dialog_look.h"
#include "enter_button.h"
#include "picture_validator.h"

namespace gui {

namespace {
int decimalsOf(const QString& templ) {
    qsizetype point = templ.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(templ.size() - point - 1);
}
}  // namespace

QString DlgGetDialog::promptWithColon(const QString& prompt) {
    return prompt.endsWith(QLatin1Char(':')) ? prompt : prompt + QLatin1Char(':');
}

DlgGetDialog::DlgGetDialog(const QString& caption, const QString& prompt, const QString& value,
                           const QString& picture, bool password, QWidget* parent)
    : QDialog(parent) {
    validator_ = new PictureValidator(picture, false, this);
    const QString& templ = validator_->templ();
    bufferLength_ = templ.isEmpty() ? int(value.size()) : int(templ.size());
    // Shown without the trailing blanks of the fixed-length value, so typing appends.
    QString shown = value.left(templ.isEmpty() ? value.size() : templ.size());
    while (shown.endsWith(QLatin1Char(' '))) shown.chop(1);
    build(caption, prompt, int(value.size()), shown, bufferLength_, password);
    if (bufferLength_ > 0) edit_->setMaxLength(bufferLength_);
    bufferLength_ = std::max(bufferLength_, int(value.size()));
}

DlgGetDialog::DlgGetDialog(const QString& caption, const QString& prompt, double value,
                           const QString& picture, bool password, QWidget* parent)
    : QDialog(parent), number_(true) {
    validator_ = new PictureValidator(picture, true, this);
    const QString& templ = validator_->templ();
    QString shown;
    if (!templ.isEmpty()) {
        shown = QString::number(value, 'f', decimalsOf(templ));
    } else {
        // No picture: the value as it is, without trailing zeros after the point.
        shown = QString::number(value, 'f', 6);
        while (shown.contains(QLatin1Char('.')) &&
               (shown.endsWith(QLatin1Char('0')) || shown.endsWith(QLatin1Char('.'))))
            shown.chop(1);
    }
    // Without a picture a number shows at the run's default width of ten.
    int formatted = templ.isEmpty() ? std::max<int>(10, int(shown.size())) : int(templ.size());
    build(caption, prompt, 1, shown, formatted, password);
    edit_->setMaxLength(std::max<int>(formatted, int(shown.size())));
    if (!password) edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void DlgGetDialog::build(const QString& caption, const QString& prompt, int valueLength,
                         const QString& initialText, int formattedLength, bool password) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(caption);
    nameWidget(this, QStringLiteral("DLGGET"), caption);
    setModal(true);
    setFont(templateFont());  // the pixel sizes below were drawn for it

    int n = std::max<int>(int(prompt.trimmed().size()), valueLength);
    setFixedSize(widthFor(n), 135);

    QString shownPrompt = promptWithColon(prompt);
    prompt_ = new QLabel(shownPrompt, this);
    prompt_->setTextFormat(Qt::PlainText);
    // A prompt of more lines than its box holds shows its first line whole, as a static text
    // does, instead of every line cut in half around the middle.
    prompt_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    prompt_->setGeometry(12, 11, 6 * int(shownPrompt.size()) - 4, 15);
    nameWidget(prompt_, QStringLiteral("prompt"), shownPrompt);

    edit_ = new QLineEdit(this);
    edit_->setValidator(validator_);
    edit_->setText(initialText);
    edit_->setGeometry(12, 26, int((1 + formattedLength) * 3.5), 12);
    edit_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (password) edit_->setEchoMode(QLineEdit::Password);
    nameWidget(edit_, QStringLiteral("value"), shownPrompt);
    edit_->installEventFilter(this);
    prompt_->setBuddy(edit_);

    ok_ = new EnterButton(QStringLiteral("&OK"), this);
    ok_->setGeometry(12, 46, 30, 13);
    nameWidget(ok_, QStringLiteral("ok"), QStringLiteral("OK"));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    edit_->setFocus();
}

bool DlgGetDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString DlgGetDialog::text() const {
    QString t = edit_->text();
    if (t.size() < bufferLength_) t += QString(bufferLength_ - t.size(), QLatin1Char(' '));
    return t;
}

double DlgGetDialog::number() const {
    return edit_->text().trimmed().toDouble();
}

}  // namespace gui
