#pragma once
// DLGRATO and RATO400: a picture dialog without caption (thin border, sizing frame), 266 by
// 184 dialog units at 195, 66 units from the owner's client area, that paints its picture at
// the picture's own size from its top-left corner. RATO400 shows it non-modally and hands the
// keyboard focus straight back. It stays open until Esc (while it has the focus) or until its
// owner, the main window, closes.
#include <QDialog>
#include <QPixmap>

namespace gui {

class PictureDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PictureDialog(QWidget* owner);

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }
    // Where the template puts it: relative to the owner's client area.
    QPoint templatePosition() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap picture_;
};

// Shows `dialog` non-modally with `picture` painted in it and gives the focus to `focusBack`.
void RATO400(QWidget* focusBack, PictureDialog* dialog, const QPixmap& picture);

}  // namespace gui
