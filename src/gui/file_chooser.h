#pragma once
// The folder and open-file choosers: Qt's own file dialog rather than the desktop's, so that
// they speak Portuguese whatever language the workstation is set to. The texts come from Qt's
// Portuguese catalogue and the columns through ChooserColumns; the columns other than the name
// are kept as wide as their headers and contents ("Data de modificação", the longer type
// texts), the places at the left as wide as their names, and the dialog grows (within the
// screen) until all of it shows.
//
// Given the workstation's drives, a chooser speaks as the program does: the places are the
// drives present, under their letters; the folder shown and the folders above it read as the
// program spells them ("E:\COPIAS"); a name typed with a drive letter or backslashes ("E:\",
// "e:\copias\tranboff.arj", "\SISTEMA") is taken through the same drive table. What it returns
// stays the host path of the choice, which the operations map as they map every other path.
#include <QFileDialog>
#include <optional>

class QAbstractItemModel;

namespace launcher {
class DrivePathsPort;
}

namespace gui {

class FileChooser : public QFileDialog {
    Q_OBJECT
  public:
    // `drives` may be null (no drive table: host paths throughout); it must outlive the chooser.
    FileChooser(QWidget* parent, const QString& title, const QString& directory,
                const launcher::DrivePathsPort* drives = nullptr);

    void accept() override;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void makeRoom();
    void speakDriveLetters();
    // Keeps the entries of a list of places (rows holding a folder's URL) named as the program
    // spells them: `lettersOnly` names a drive's own folder by its letter alone ("E:").
    void spellEntries(QAbstractItemModel* model, bool lettersOnly);
    // The host path of a name typed as the program spells it, resolved against the folder
    // shown; nothing for a name that no drive of the table holds.
    std::optional<QString> hostOfTyped(const QString& typed) const;
    bool typedAsTheProgramSpells(const QString& text) const;
    QString spelled(const QString& hostPath, bool lettersOnly) const;

    const launcher::DrivePathsPort* drives_ = nullptr;
};

}  // namespace gui
