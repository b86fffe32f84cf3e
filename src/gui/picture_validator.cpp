#include "picture_validator.h"

#include "platform/runtime/ascii_case.h"

namespace gui {

namespace {
QChar upperAscii(QChar c) {
    return c.unicode() < 0x80 ? QChar(rt::upperAscii(char(c.unicode()))) : c;
}
}  // namespace

PictureValidator::PictureValidator(const QString& picture, bool number, QObject* parent)
    : QValidator(parent), number_(number) {
    QString p = picture;
    if (p.startsWith(QLatin1Char('@'))) {
        qsizetype blank = p.indexOf(QLatin1Char(' '));
        QString functions = p.mid(1, blank < 0 ? -1 : blank - 1);
        upperAll_ = functions.contains(QLatin1Char('!'));
        p = blank < 0 ? QString() : p.mid(blank + 1);
    }
    template_ = p;
}

QValidator::State PictureValidator::validate(QString& input, int& pos) const {
    if (!template_.isEmpty() && input.size() > template_.size()) return Invalid;
    if (number_) {
        // A template without a point takes whole numbers only, and one with a point no more
        // decimals than it shows: "999" must not let 1.5 through as a code.
        const qsizetype templatePoint = template_.indexOf(QLatin1Char('.'));
        const bool pointAllowed = template_.isEmpty() || templatePoint >= 0;
        const qsizetype decimals = templatePoint < 0 ? 0 : template_.size() - templatePoint - 1;
        qsizetype point = -1;
        for (qsizetype i = 0; i < input.size(); ++i) {
            QChar c = input[i];
            if (c == QLatin1Char('-') && i == 0) continue;
            if (c == QLatin1Char('.') && point < 0 && pointAllowed) {
                point = i;
                continue;
            }
            if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) return Invalid;
            if (templatePoint >= 0 && (point >= 0 ? i - point > decimals : i >= templatePoint))
                return Invalid;
        }
        return Acceptable;
    }
    for (qsizetype i = 0; i < input.size(); ++i) {
        QChar t = i < template_.size() ? template_[i] : QLatin1Char('X');
        QChar& c = input[i];
        if (t == QLatin1Char('9')) {
            // A blank stays allowed: the buffer of a one-digit answer starts as a blank.
            if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char(' '))
                return Invalid;
        } else if (t == QLatin1Char('!') || upperAll_) {
            c = upperAscii(c);
        }
    }
    return Acceptable;
}

}  // namespace gui
