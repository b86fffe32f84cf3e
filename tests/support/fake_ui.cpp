#include "fake_ui.h"

#include <gtest/gtest.h>

namespace testing_support {

namespace {
template <typename T>
bool take(std::deque<T>& queue, T& out, const char* what) {
    if (queue.empty()) {
        ADD_FAILURE() << "FakeUi: no scripted answer for " << what;
        return false;
    }
    out = queue.front();
    queue.pop_front();
    return true;
}

std::string kindName(rt::BoxKind kind) {
    switch (kind) {
        case rt::BoxKind::Stop: return "stop";
        case rt::BoxKind::Exclamation: return "exclamation";
        case rt::BoxKind::Info: return "info";
        case rt::BoxKind::Alert: return "alert-box";
    }
    return "?";
}
}  // namespace

void FakeUi::message(rt::BoxKind kind, const std::string& text, const std::string& title) {
    calls.push_back({kindName(kind), title, text});
}

bool FakeUi::yesNo(const std::string& text, const std::string& title, bool defaultYes) {
    Call c{"yesno", title, text};
    c.defaultYes = defaultYes;
    calls.push_back(c);
    bool answer = false;
    take(yesNoAnswers, answer, "yesNo");
    return answer;
}

void FakeUi::waitWindow(const std::string& text, const std::string& title,
                        const std::function<void()>& action) {
    calls.push_back({"wait", title, text});
    if (onWait) onWait(text);
    if (action) action();
}

std::string FakeUi::chooseFolder(const std::string& title, const std::string& proposed) {
    calls.push_back({"folder", title, proposed});
    std::string answer;
    take(folderAnswers, answer, "chooseFolder");
    return answer;
}

std::string FakeUi::chooseOpenFile(const std::string& title, const std::string& fileName,
                                   const std::string& directory) {
    calls.push_back({"openfile", title, fileName + "|" + directory});
    std::string answer;
    take(fileAnswers, answer, "chooseOpenFile");
    return answer;
}

void FakeUi::periodo(rt::Date& initial, rt::Date& final) {
    calls.push_back({"periodo", "", initial.toString() + "-" + final.toString()});
    if (!periodAnswers.empty()) {
        initial = periodAnswers.front().first;
        final = periodAnswers.front().second;
        periodAnswers.pop_front();
    }
}

void FakeUi::dlgGet(const std::string& caption, const std::string& prompt, std::string& value,
                    const std::string& picture, bool password) {
    calls.push_back({"dlgget", caption, prompt});
    if (!textAnswers.empty()) {
        value = textAnswers.front();
        textAnswers.pop_front();
    }
}

void FakeUi::dlgGet(const std::string& caption, const std::string& prompt, double& value,
                    const std::string& picture, bool password) {
    calls.push_back({"dlgget", caption, prompt});
    if (!numberAnswers.empty()) {
        value = numberAnswers.front();
        numberAnswers.pop_front();
    }
}

int FakeUi::buttonMenu(const std::vector<std::string>& items, const std::string& title,
                       int width) {
    Call c{"buttonmenu", title, ""};
    c.items = items;
    c.width = width;
    calls.push_back(c);
    int answer = 0;
    take(choiceAnswers, answer, "buttonMenu");
    return answer;
}

int FakeUi::payWinDos() {
    calls.push_back({"paywindos", "", ""});
    int answer = 2;
    take(choiceAnswers, answer, "payWinDos");
    return answer;
}

int FakeUi::menuTransBoff() {
    calls.push_back({"menutransboff", "", ""});
    int answer = 0;
    take(choiceAnswers, answer, "menuTransBoff");
    return answer;
}

void FakeUi::tipoMidia(int& unit) {
    calls.push_back({"tipomidia", "", std::to_string(unit)});
    int answer = unit;
    if (!choiceAnswers.empty()) {
        answer = choiceAnswers.front();
        choiceAnswers.pop_front();
    }
    unit = answer;
}

rt::Ui::ErrorChoice FakeUi::errorDialogWithReport(const rt::Error& error,
                                                 const std::function<void()>& openReport) {
    if (openErrorReports) openReport();
    const ErrorChoice answer = errorDialog(error);
    calls.back().reportOffered = true;
    return answer;
}

rt::Ui::ErrorChoice FakeUi::errorDialog(const rt::Error& error) {
    Call c{"error", error.subsystem, error.description};
    c.error = error;
    calls.push_back(c);
    ErrorChoice answer = ErrorChoice::Quit;
    take(errorAnswers, answer, "errorDialog");
    return answer;
}

void FakeUi::busyCursor(bool on) {
    if (!on && busyDepth == 0)
        ADD_FAILURE() << "FakeUi: the hourglass ended more often than started";
    busyDepth += on ? 1 : -1;
    if (onBusy) onBusy(on);
}

void FakeUi::closeMainWindow() {
    calls.push_back({"close", "", ""});
    mainWindowClosed = true;
}

std::vector<FakeUi::Call> FakeUi::callsOf(const std::string& kind) const {
    std::vector<Call> out;
    for (const auto& c : calls)
        if (c.kind == kind) out.push_back(c);
    return out;
}

std::vector<std::string> FakeUi::transcript() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.kind + "|" + c.title + "|" + c.text);
    return out;
}

}  // namespace testing_support
