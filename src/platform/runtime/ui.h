#pragma once
// Every question, box, chooser, wait window and dialog an operation shows goes through this
// interface. The Qt front end shows real widgets; tests use a scripted fake
// (tests/support/fake_ui.h) that records each call and answers from a queue.
// Texts are UTF-8.
#include <functional>
#include <string>
#include <vector>

#include "date.h"
#include "error.h"

namespace rt {

enum class BoxKind { Stop, Exclamation, Info, Alert };

class Ui {
public:
    virtual ~Ui() = default;

    // Message box with one OK button. Default titles: Stop "Stop", Exclamation "Alert",
    // Info "Information".
    virtual void message(BoxKind kind, const std::string& text, const std::string& title) = 0;
    void msgStop(const std::string& text, const std::string& title = "Stop") {
        message(BoxKind::Stop, text, title);
    }
    void msgAlert(const std::string& text, const std::string& title = "Alert") {
        message(BoxKind::Exclamation, text, title);
    }
    void msgInfo(const std::string& text, const std::string& title = "Information") {
        message(BoxKind::Info, text, title);
    }
    // The alert box: warning icon, text in a read-only box, one button "&OK".
    void alert(const std::string& text, const std::string& title = "Attention") {
        message(BoxKind::Alert, text, title);
    }

    // Question with Yes and No; true for Yes. `defaultYes` picks the preselected button
    // (No unless a caller says otherwise).
    virtual bool yesNo(const std::string& text, const std::string& title,
                       bool defaultYes = false) = 0;

    // Modal wait window showing `text` under `title`; runs `action` once it has appeared and
    // closes when it ends (also when it throws; the exception goes on).
    virtual void waitWindow(const std::string& text, const std::string& title,
                            const std::function<void()>& action) = 0;

    // The two choosers speak host paths both ways (they are the host's own dialogs): callers
    // map what they propose with os::System::hostPath and what comes back with
    // os::System::systemPath.
    // Folder chooser: `proposed` is a host path ("" proposes nothing); returns the chosen
    // folder as a host path, or "" when cancelled.
    virtual std::string chooseFolder(const std::string& title, const std::string& proposed) = 0;
    // Open-file chooser opening in `directory` (a host path), proposing the bare `fileName`,
    // accepting only files in folders that exist: the chosen file's full host path, or "" when
    // cancelled. Leaves the current directory unchanged.
    virtual std::string chooseOpenFile(const std::string& title, const std::string& fileName,
                                       const std::string& directory) = 0;

    // PERIODO: edits the two dates in place (no cancel).
    virtual void periodo(Date& initial, Date& final) = 0;
    // DLGGET with a text value edited in place; picture "9", "!" or "X" per character.
    virtual void dlgGet(const std::string& caption, const std::string& prompt, std::string& value,
                        const std::string& picture, bool password = false) = 0;
    // DLGGET with a number edited in place.
    virtual void dlgGet(const std::string& caption, const std::string& prompt, double& value,
                        const std::string& picture, bool password = false) = 0;

    // BUTTONMENU's dialog: items as already prepared (ampersands, padding); returns the chosen
    // item's number from 1, or 0 for Escape. Only the first 20 items get buttons.
    virtual int buttonMenu(const std::vector<std::string>& items, const std::string& title,
                           int width) = 0;
    // PAYWINDOS: 1 DOS version, 2 Windows version (also when closed without a choice).
    virtual int payWinDos() = 0;
    // MENU_TRANS_BOFF's dialog: 201 generate, 202 restore, 299 or 0 close.
    virtual int menuTransBoff() = 0;
    // TIPOMIDIA: edits the storage unit in place: 0 starts on 1 (diskette); a unit outside 1..4
    // selects no radio button and is kept unless the user selects one.
    virtual void tipoMidia(int& unit) = 0;

    // The error dialog: Quit, and Retry / Default when the error allows them; returns the
    // chosen action (closing it any other way is Quit).
    enum class ErrorChoice { Quit, Retry, Default };
    virtual ErrorChoice errorDialog(const Error& error) = 0;
    // The same dialog once the error report is written: it also offers a button that runs
    // `openReport` (opens the report) and stays open meanwhile. A Ui without such a button
    // shows the plain dialog.
    virtual ErrorChoice errorDialogWithReport(const Error& error,
                                              const std::function<void()>& openReport) {
        return errorDialog(error);
    }

    // The hourglass over every window, for work that runs without a window of its own; calls
    // nest, each `true` undone by one `false`. Boxes and questions shown meanwhile keep the
    // arrow. Through BusyCursor, so that an exception cannot leave it on.
    virtual void busyCursor(bool on) {}
    class BusyCursor {
    public:
        explicit BusyCursor(Ui& ui) : ui_(ui) { ui_.busyCursor(true); }
        ~BusyCursor() { ui_.busyCursor(false); }
        BusyCursor(const BusyCursor&) = delete;
        BusyCursor& operator=(const BusyCursor&) = delete;
    private:
        Ui& ui_;
    };

    // Keeps the windows painted while the caller waits for an outside process.
    virtual void processEvents() {}
    // Closes the main window (the event loop then ends and the shut-down runs).
    virtual void closeMainWindow() {}
};

}  // namespace rt
