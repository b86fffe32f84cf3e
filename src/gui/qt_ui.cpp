#include "qt_ui.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "alert_box.h"
#include "button_menu_dialog.h"
#include "caption_frame.h"
#include "dialog_look.h"
#include "dlg_get_dialog.h"
#include "error_dialog.h"
#include "file_chooser.h"
#include "menu_trans_boff_dialog.h"
#include "pay_win_dos_dialog.h"
#include "periodo_dialog.h"
#include "tipo_midia_dialog.h"
#include "wait_window.h"

namespace gui {

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Keeps the process's current directory across a chooser: the operations resolve their
// relative names against it, and some platforms' choosers move it.
class KeepCurrentDir {
  public:
    KeepCurrentDir() : dir_(QDir::currentPath()) {}
    ~KeepCurrentDir() {
        if (QDir::currentPath() != dir_) QDir::setCurrent(dir_);
    }

  private:
    QString dir_;
};

// A box, question or error dialog that a step shows while the hourglass is on gets the arrow
// for as long as it is open: it waits for the user, not the user for it.
class ArrowWhileBusy {
  public:
    explicit ArrowWhileBusy(int busy) : on_(busy > 0) {
        if (on_) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowWhileBusy() {
        if (on_) QApplication::restoreOverrideCursor();
    }
    ArrowWhileBusy(const ArrowWhileBusy&) = delete;
    ArrowWhileBusy& operator=(const ArrowWhileBusy&) = delete;

  private:
    bool on_;
};

// A box as wide as its title needs beside the window manager's buttons, and so wide that no
// line of its text (a path, an address) is broken as long as the line fits the screen: only a
// line wider than that wraps, as the box wraps long texts.
void fitBox(QMessageBox& box) {
    const QScreen* screen =
        box.parentWidget() ? box.parentWidget()->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        // The widest line as the label lays it out (line ends CR LF included).
        QTextDocument laidOut;
        laidOut.setDefaultFont(label->font());
        laidOut.setDocumentMargin(0);
        laidOut.setPlainText(box.text());
        const int widest = int(std::ceil(laidOut.idealWidth()));
        // The box grows no wider than the screen (less a margin on a large one); its icon and
        // margins take about a hundred pixels beside the text.
        const int widestBox = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
        if (widest <= widestBox - 100) label->setMinimumWidth(widest + 1);
    }
    if (auto* buttons = box.findChild<QDialogButtonBox*>()) {
        const QMargins m = box.layout() ? box.layout()->contentsMargins() : QMargins();
        buttons->setMinimumWidth(captionWidth(box.windowTitle()) - m.left() - m.right());
    }
}

// Shows a modal dialog centred on the screen and waits until it closes.
int execCentred(QDialog& dialog) {
    dialog.adjustSize();
    centreOnScreen(&dialog);
    return dialog.exec();
}
}  // namespace

QtUi::QtUi(QWidget* owner) : owner_(owner) {}

void QtUi::setOwner(QWidget* owner) {
    owner_ = owner;
}

void QtUi::message(rt::BoxKind kind, const std::string& text, const std::string& title) {
    ArrowWhileBusy arrow(busy_);
    if (kind == rt::BoxKind::Alert) {
        AlertBox box(q(text), q(title), owner_);
        execCentred(box);
        return;
    }
    QMessageBox::Icon icon = kind == rt::BoxKind::Stop          ? QMessageBox::Critical
                             : kind == rt::BoxKind::Exclamation ? QMessageBox::Warning
                                                                : QMessageBox::Information;
    QMessageBox box(icon, q(title), q(text), QMessageBox::Ok, owner_);
    useBoxFrame(&box);
    // Shown as given: file names and typed values are text, never markup.
    box.setTextFormat(Qt::PlainText);
    nameWidget(&box, QStringLiteral("messageBox"), q(title));
    box.button(QMessageBox::Ok)->setObjectName(QStringLiteral("ok"));
    fitBox(box);
    box.exec();
}

bool QtUi::yesNo(const std::string& text, const std::string& title, bool defaultYes) {
    ArrowWhileBusy arrow(busy_);
    QMessageBox box(QMessageBox::Question, q(title), q(text), QMessageBox::Yes | QMessageBox::No,
                    owner_);
    useBoxFrame(&box);
    box.setTextFormat(Qt::PlainText);
    nameWidget(&box, QStringLiteral("yesNoBox"), q(title));
    box.button(QMessageBox::Yes)->setObjectName(QStringLiteral("yes"));
    box.button(QMessageBox::No)->setObjectName(QStringLiteral("no"));
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    fitBox(box);
    return box.exec() == QMessageBox::Yes;
}

void QtUi::waitWindow(const std::string& text, const std::string& title,
                      const std::function<void()>& action) {
    WaitWindow window(q(text), q(title), owner_);
    CaptionFrame::attach(&window);
    window.run(action);
}

std::string QtUi::chooseFolder(const std::string& title, const std::string& proposed) {
    KeepCurrentDir keep;
    FileChooser dialog(owner_, q(title), q(proposed), drives_);
    nameWidget(&dialog, QStringLiteral("folderChooser"), q(title));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().front()).toStdString();
}

std::string QtUi::chooseOpenFile(const std::string& title, const std::string& fileName,
                                 const std::string& directory) {
    KeepCurrentDir keep;
    FileChooser dialog(owner_, q(title), q(directory), drives_);
    nameWidget(&dialog, QStringLiteral("openFileChooser"), q(title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);  // only files that exist, so folders too
    if (!fileName.empty()) dialog.selectFile(q(fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().front()).toStdString();
}

void QtUi::periodo(rt::Date& initial, rt::Date& final) {
    PeriodoDialog dialog(initial, final, owner_);
    CaptionFrame::attach(&dialog);
    centreOnScreen(&dialog);
    dialog.exec();
    initial = dialog.initial();
    final = dialog.final();
}

void QtUi::dlgGet(const std::string& caption, const std::string& prompt, std::string& value,
                  const std::string& picture, bool password) {
    DlgGetDialog dialog(q(caption), q(prompt), q(value), q(picture), password, owner_);
    centreOnScreen(&dialog);
    dialog.exec();
    value = dialog.text().toStdString();
}

void QtUi::dlgGet(const std::string& caption, const std::string& prompt, double& value,
                  const std::string& picture, bool password) {
    DlgGetDialog dialog(q(caption), q(prompt), value, q(picture), password, owner_);
    centreOnScreen(&dialog);
    dialog.exec();
    value = dialog.number();
}

int QtUi::buttonMenu(const std::vector<std::string>& items, const std::string& title, int width) {
    QStringList list;
    for (const auto& item : items) list << q(item);
    ButtonMenuDialog dialog(list, q(title), width, owner_);
    CaptionFrame::attach(&dialog);
    centreOnScreen(&dialog);
    dialog.exec();
    return dialog.choice();
}

int QtUi::payWinDos() {
    PayWinDosDialog dialog(owner_);
    centreOnScreen(&dialog);
    dialog.exec();
    return dialog.choice();
}

int QtUi::menuTransBoff() {
    MenuTransBoffDialog dialog(owner_);
    CaptionFrame::attach(&dialog);
    centreOnScreen(&dialog);
    dialog.exec();
    return dialog.choice();
}

void QtUi::tipoMidia(int& unit) {
    TipoMidiaDialog dialog(unit, owner_);
    CaptionFrame::attach(&dialog);
    centreOnScreen(&dialog);
    dialog.exec();
    unit = dialog.unit();
}

rt::Ui::ErrorChoice QtUi::errorDialog(const rt::Error& error) {
    return errorDialogWithReport(error, {});
}

rt::Ui::ErrorChoice QtUi::errorDialogWithReport(const rt::Error& error,
                                                const std::function<void()>& openReport) {
    ArrowWhileBusy arrow(busy_);
    ErrorDialog dialog(error, openReport, owner_);
    execCentred(dialog);
    return dialog.choice();
}

void QtUi::busyCursor(bool on) {
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++busy_;
    } else if (busy_ > 0) {
        QApplication::restoreOverrideCursor();
        --busy_;
    }
}

void QtUi::processEvents() {
    // Painting and timers only: a click on the main window while the caller waits for an
    // outside program must not start another operation inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUi::closeMainWindow() {
    if (owner_) owner_->close();
}

}  // namespace gui
