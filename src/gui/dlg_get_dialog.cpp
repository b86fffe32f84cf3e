#include "dlg_get_dialog.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include "dialog_look.h"
#include "enter_button.h"
#include "picture_validator.h"

namespace gui {

namespace {
int decimalsOf(const QString& templ) {
    qsizetype point = templ.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(templ.size() - point - 1);
}

// What a position of the edit may have to show: digits (and a number's sign) under "9", a
// capital or a digit under "!", any letter or digit elsewhere.
const QString kDigits = QStringLiteral("0123456789-");
const QString kCapitals = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
const QString kAnyLetter =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");

int widest(const QFontMetrics& fm, const QString& chars) {
    int w = 0;
    for (QChar c : chars) w = std::max(w, fm.horizontalAdvance(c));
    return w;
}

// QLineEdit keeps two pixels free on either side of its text and one for the cursor after it;
// text wider than what is left scrolls out of sight.
constexpr int kLineEditTextMargins = 2 * 2 + 1;
}  // namespace

QString DlgGetDialog::promptWithColon(const QString& prompt) {
    return prompt.endsWith(QLatin1Char(':')) ? prompt : prompt + QLatin1Char(':');
}

QString DlgGetDialog::promptLines(const QString& prompt) {
    QString lines = prompt;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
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
    useBoxFrame(this);
    setWindowTitle(caption);
    nameWidget(this, QStringLiteral("DLGGET"), caption);
    setModal(true);
    setFont(templateFont());  // the pixel sizes below were drawn for it

    // The measures count the prompt as given, line breaks included; the lines after the first
    // (a prompt such as "1=Data de emissão" CR LF "2=Data de vencimento", which tells what each
    // answer means) each add a line of the font below the first, and the edit and the button
    // move down with them.
    const QString shownPrompt = promptWithColon(prompt);
    const QString lines = promptLines(shownPrompt);
    const int extra = int(lines.count(QLatin1Char('\n'))) * QFontMetrics(font()).lineSpacing();

    int n = std::max<int>(int(prompt.trimmed().size()), valueLength);

    prompt_ = new QLabel(lines, this);
    prompt_->setTextFormat(Qt::PlainText);
    prompt_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    prompt_->setGeometry(12, 11, 6 * int(shownPrompt.size()) - 4, 15 + extra);
    nameWidget(prompt_, QStringLiteral("prompt"), lines);

    edit_ = new QLineEdit(this);
    edit_->setValidator(validator_);
    edit_->setText(initialText);
    edit_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (password) edit_->setEchoMode(QLineEdit::Password);
    nameWidget(edit_, QStringLiteral("value"), lines);
    // 12 pixels hold neither the font's line nor the edit's frame: descenders and underscores
    // would vanish, and an address could not be checked. The edit gets the height Qt needs to
    // show a whole line inside its frame, and what it grows moves the button and the dialog's
    // bottom down, as a prompt's extra lines do.
    const int editHeight = std::max(12, edit_->minimumSizeHint().height());
    const int grown = editHeight - 12;
    setFixedSize(widthFor(n), 135 + extra + grown);
    edit_->setGeometry(12, 26 + extra, editWidth(formattedLength), editHeight);
    edit_->installEventFilter(this);
    prompt_->setBuddy(edit_);

    ok_ = new EnterButton(QStringLiteral("&OK"), this);
    ok_->setGeometry(12, 46 + extra + grown, 30, 13);
    nameWidget(ok_, QStringLiteral("ok"), QStringLiteral("OK"));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    edit_->setFocus();
}

// (1 + formatted length) x 3.5 pixels leaves a one-character edit 7 pixels wide, too narrow
// for the character typed into it: the edit is widened to what its positions take in the
// dialog's font plus its frame, though never past the dialog's right margin (longer texts
// scroll in the edit as they are typed).
int DlgGetDialog::editWidth(int formattedLength) const {
    const int drawn = int((1 + formattedLength) * 3.5);
    const QFontMetrics fm(edit_->font());
    const QString& templ = validator_->templ();
    int text = 0;
    for (int i = 0; i < formattedLength; ++i) {
        const QChar t = i < templ.size() ? templ[i] : QLatin1Char(number_ ? '9' : 'X');
        if (number_) {
            text += t == QLatin1Char('.') ? fm.horizontalAdvance(t) : widest(fm, kDigits);
        } else if (t == QLatin1Char('9')) {
            text += widest(fm, kDigits);
        } else if (t == QLatin1Char('!')) {
            text += widest(fm, kCapitals);
        } else {
            text += widest(fm, kAnyLetter);
        }
    }
    QStyleOptionFrame frame;
    frame.initFrom(edit_);
    frame.rect = QRect(0, 0, 100, 12);  // any width: the frame's share is the same
    frame.lineWidth = edit_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit_);
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    const QRect inside = edit_->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit_);
    const QMargins margins = edit_->textMargins();
    const int needed = text + kLineEditTextMargins + margins.left() + margins.right() +
                       frame.rect.width() - inside.width();
    const int room = width() - 2 * 12;
    return std::max(drawn, std::min(needed, room));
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
