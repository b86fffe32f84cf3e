#pragma once
// The alert box: a modal dialog centred on the screen with a warning icon, the text in a
// read-only box (long texts stay readable and can be copied) and one button "&OK".
#include <QDialog>

namespace gui {

class AlertBox : public QDialog {
    Q_OBJECT
  public:
    AlertBox(const QString& text, const QString& title, QWidget* parent = nullptr);
};

}  // namespace gui
