#include "date_edit.h"

#include <QKeyEvent>

namespace gui {

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    // Blank as the mask's fill character, so that an empty date shows as "  /  /    ".
    setInputMask(QStringLiteral("00/00/0000; "));
}

void DateEdit::setDate(rt::Date date) {
    setText(date.empty() ? QString() : QString::fromStdString(date.toString()));
}

std::optional<rt::Date> DateEdit::date() const {
    return rt::Date::parse(displayText().toStdString());
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Goes through focusNextPrevChild, so a dialog that refuses to let the edit go sees it.
        focusNextPrevChild(true);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace gui
