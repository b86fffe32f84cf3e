#pragma once
// PERIODO: the dialog "Período" with an initial and a final date. The final-date edit cannot be
// left while its date precedes the initial one (an empty date precedes every date), and the OK
// button does nothing then; the initial-date edit has no such test. Enter moves to the next
// control; the OK button and Esc close it; there is no cancel. An edit grows about its middle
// where the font needs more than the template's height to show a whole date.
#include <QDialog>

#include "platform/runtime/date.h"

class QPushButton;

namespace gui {

class DateEdit;

class PeriodoDialog : public QDialog {
    Q_OBJECT
  public:
    PeriodoDialog(rt::Date initial, rt::Date final, QWidget* parent = nullptr);

    // What the edits passed on: a final date still preceding the initial one, and text that is
    // not a date, are not passed (the variable keeps its earlier value).
    rt::Date initial() const;
    rt::Date final() const;

  protected:
    bool focusNextPrevChild(bool next) override;
    void reject() override;  // Esc

  private:
    bool finalMayBeLeft() const;
    void onFocusChanged(QWidget* old, QWidget* now);
    void onOk();

    DateEdit* initialEdit_ = nullptr;
    DateEdit* finalEdit_ = nullptr;
    QPushButton* ok_ = nullptr;
    rt::Date initialValue_;
    rt::Date finalValue_;
    DateEdit* lastEdit_ = nullptr;  // the edit that had the focus last
};

}  // namespace gui
