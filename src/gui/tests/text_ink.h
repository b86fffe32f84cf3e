#pragma once
// What an edit draws of its text, for the tests that check that typed text is seen whole: the
// pixels the text takes, compared with the same text in an edit of the same kind with room to
// spare.
#include <QImage>
#include <QLineEdit>

namespace gui_test {

// The pixels that `text` takes in `edit`: the smallest rectangle holding every pixel where the
// edit showing it differs from the edit left empty, as drawn. Read-only while grabbed, so that
// no cursor is drawn.
inline QImage inkOf(QLineEdit* edit, const QString& text) {
    const QString before = edit->text();
    const bool readOnly = edit->isReadOnly();
    edit->setReadOnly(true);
    edit->setText(QString());
    const QImage empty = edit->grab().toImage();
    edit->setText(text);
    const QImage shown = edit->grab().toImage();
    edit->setText(before);
    edit->setReadOnly(readOnly);
    QRect ink;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != empty.pixel(x, y)) ink |= QRect(x, y, 1, 1);
    // One format for every grab, so that two inks compare by their pixels alone (a top-level
    // edit and one inside a dialog are grabbed in different formats).
    return shown.copy(ink).convertToFormat(QImage::Format_ARGB32);
}

// The same text in an edit of the same kind with room to spare: nothing cut, nothing scrolled.
inline QImage roomyInk(QLineEdit* like, const QString& text) {
    QLineEdit roomy;
    roomy.setFont(like->font());
    roomy.setAlignment(like->alignment());
    roomy.setInputMask(like->inputMask());  // a date's mask draws its separators when empty
    roomy.resize(400, 40);
    roomy.show();
    return inkOf(&roomy, text);
}

}  // namespace gui_test
