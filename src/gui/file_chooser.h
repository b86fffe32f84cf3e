#pragma once
// The folder and open-file choosers: Qt's own file dialog rather than the desktop's, so that
// they speak Portuguese whatever language the workstation is set to. The texts come from Qt's
// Portuguese catalogue and the columns through ChooserColumns; the columns other than the name
// are kept as wide as their headers and contents ("Data de modificação", the longer type
// texts), the places at the left as wide as their names, and the dialog grows (within the
// screen) until all of it shows.
#include <QFileDialog>

namespace gui {

class FileChooser : public QFileDialog {
    Q_OBJECT
  public:
    FileChooser(QWidget* parent, const QString& title, const QString& directory);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void makeRoom();
};

}  // namespace gui
