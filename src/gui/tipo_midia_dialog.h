#pragma once
// TIPOMIDIA: the storage unit, radio buttons 101..104 (diskette, pen-drive, rewritable CD, disk
// unit) and the OK button 210. Selecting a radio button sets the unit at once, so Esc keeps the
// last selection as well. A unit of 0 starts as 1 (diskette); any other unit outside 1..4 shows
// no radio button selected and stays as it is unless one is selected. Enter on a radio button
// presses OK, as Enter on OK itself does.
#include <QDialog>

class QPushButton;
class QRadioButton;

namespace gui {

class TipoMidiaDialog : public QDialog {
    Q_OBJECT
  public:
    explicit TipoMidiaDialog(int unit, QWidget* parent = nullptr);
    int unit() const { return unit_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int unit_ = 1;
    QPushButton* ok_ = nullptr;
};

}  // namespace gui
