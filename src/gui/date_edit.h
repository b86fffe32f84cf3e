#pragma once
// A date edit in the run's date format "dd/mm/yyyy": blanks are the empty date, a two-digit
// year falls in 1960..2059. Enter moves the focus to the next control.
#include <QLineEdit>
#include <optional>

#include "platform/runtime/date.h"

namespace gui {

class DateEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit DateEdit(QWidget* parent = nullptr);

    void setDate(rt::Date date);
    // The typed date; nullopt while the text is not a date (31/02/2024, a lone day...).
    std::optional<rt::Date> date() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace gui
