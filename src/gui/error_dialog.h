#pragma once
// The run-time error dialog: the error's description, operation, file and system code, and the
// buttons Quit and, when the error allows them, Retry and Default. Closing it any other way
// (close box, Esc) counts as Quit. Given a way to open the error report just written, it offers
// a button "Error.log" beside Quit that opens it and leaves the dialog open.
#include <QDialog>
#include <functional>

#include "platform/runtime/error.h"
#include "platform/runtime/ui.h"

namespace gui {

class ErrorDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ErrorDialog(const rt::Error& error, const std::function<void()>& openReport = {},
                         QWidget* parent = nullptr);
    rt::Ui::ErrorChoice choice() const { return choice_; }

    static QString describe(const rt::Error& error);

  private:
    rt::Ui::ErrorChoice choice_ = rt::Ui::ErrorChoice::Quit;
};

}  // namespace gui
