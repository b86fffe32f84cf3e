#pragma once
// The Qt implementation of the Ui seam: message boxes, questions, wait windows, choosers and
// every dialog of the system, owned by the main window once it exists. The windows without a
// system menu get their own caption (CaptionFrame); the boxes are as wide as their titles need.
#include <QPointer>
#include <QWidget>

#include "platform/runtime/ui.h"

namespace launcher {
class DrivePathsPort;
}

namespace gui {

class QtUi : public rt::Ui {
  public:
    explicit QtUi(QWidget* owner = nullptr);
    void setOwner(QWidget* owner);  // the main window, once made
    QWidget* owner() const { return owner_; }
    // The workstation's drives, so that the choosers speak drive letters (null: host paths
    // only). Must outlive the choosers.
    void setDrivePaths(const launcher::DrivePathsPort* drives) { drives_ = drives; }

    void message(rt::BoxKind kind, const std::string& text, const std::string& title) override;
    bool yesNo(const std::string& text, const std::string& title, bool defaultYes) override;
    void waitWindow(const std::string& text, const std::string& title,
                    const std::function<void()>& action) override;
    std::string chooseFolder(const std::string& title, const std::string& proposed) override;
    std::string chooseOpenFile(const std::string& title, const std::string& fileName,
                               const std::string& directory) override;
    void periodo(rt::Date& initial, rt::Date& final) override;
    void dlgGet(const std::string& caption, const std::string& prompt, std::string& value,
                const std::string& picture, bool password) override;
    void dlgGet(const std::string& caption, const std::string& prompt, double& value,
                const std::string& picture, bool password) override;
    int buttonMenu(const std::vector<std::string>& items, const std::string& title,
                   int width) override;
    int payWinDos() override;
    int menuTransBoff() override;
    void tipoMidia(int& unit) override;
    ErrorChoice errorDialog(const rt::Error& error) override;
    ErrorChoice errorDialogWithReport(const rt::Error& error,
                                      const std::function<void()>& openReport) override;
    void busyCursor(bool on) override;
    void processEvents() override;
    void closeMainWindow() override;

  private:
    QPointer<QWidget> owner_;
    const launcher::DrivePathsPort* drives_ = nullptr;
    int busy_ = 0;  // hourglasses pushed by busyCursor and not yet taken back
};

}  // namespace gui
