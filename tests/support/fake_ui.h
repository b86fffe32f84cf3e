#pragma once
// A scripted Ui for tests: records every call as a line ("stop|title|text", "yesno|title|text",
// "wait|title|text", ...) and answers from queues filled by the test. An unexpected question
// (empty queue) fails the test and answers No / cancel / 0.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/ui.h"

namespace testing_support {

class FakeUi : public rt::Ui {
public:
    struct Call {
        std::string kind;   // "stop", "alert-box", "info", "exclamation", "yesno", "wait",
                            // "folder", "openfile", "periodo", "dlgget", "buttonmenu",
                            // "paywindos", "menutransboff", "tipomidia", "error", "close"
        std::string title;
        std::string text;
        bool defaultYes = false;  // for yesno
        std::vector<std::string> items;  // for buttonmenu
        int width = 0;                   // for buttonmenu
        rt::Error error;                 // for error
        bool reportOffered = false;      // for error: the dialog had a report to open
    };

    // Answers, consumed in order.
    std::deque<bool> yesNoAnswers;
    std::deque<std::string> folderAnswers;
    std::deque<std::string> fileAnswers;
    std::deque<std::pair<rt::Date, rt::Date>> periodAnswers;  // replaces both dates
    std::deque<std::string> textAnswers;                      // for dlgGet with text
    std::deque<double> numberAnswers;                         // for dlgGet with number
    std::deque<int> choiceAnswers;  // buttonMenu, payWinDos, menuTransBoff, tipoMidia
    std::deque<ErrorChoice> errorAnswers;
    // Presses the error dialog's report button (when it has one) before answering.
    bool openErrorReports = false;
    // Runs inside every wait window before the action (e.g. to check state).
    std::function<void(const std::string& text)> onWait;

    std::vector<Call> calls;
    bool mainWindowClosed = false;
    // The hourglass: how many busy spells are open now (not recorded among the calls), and a
    // hook run at each start (true) and end (false).
    int busyDepth = 0;
    std::function<void(bool on)> onBusy;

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
    void closeMainWindow() override;

    // Calls of one kind, in order.
    std::vector<Call> callsOf(const std::string& kind) const;
    // "kind|title|text" lines of every call, for whole-sequence comparisons.
    std::vector<std::string> transcript() const;
};

}  // namespace testing_support
