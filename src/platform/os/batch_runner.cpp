#include "batch_runner.h"

#include <optional>
#include <sstream>
#include <variant>
#include <vector>

#include "../runtime/ascii_case.h"
#include "arj_command.h"

namespace os {

namespace {

struct Exit {
    std::optional<int> status;  // EXIT alone keeps the status of the last command
};
using Step = std::variant<std::monostate, Exit, ArjCommand>;  // monostate: nothing to do

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !isBlank(text[i])) ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

std::optional<int> parseNumber(const std::string& text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    return static_cast<int>(std::stol(text));
}

// One line to one step; nullopt for a line the interpreter does not run.
std::optional<Step> parseLine(std::string line) {
    while (!line.empty() && (line.back() == '\r' || isBlank(line.back()))) line.pop_back();
    size_t i = 0;
    while (i < line.size() && (isBlank(line[i]) || line[i] == '@')) ++i;
    line.erase(0, i);
    if (line.empty()) return Step{};

    size_t end = 0;
    while (end < line.size() && !isBlank(line[end])) ++end;
    const std::string verb = rt::upperAscii(line.substr(0, end));
    const std::string rest = line.substr(end);
    const auto args = words(rest);

    if (verb == "REM") return Step{};
    if (verb == "CLS") return args.empty() ? std::optional<Step>(Step{}) : std::nullopt;
    if (verb == "EXIT") {
        if (args.empty()) return Step{Exit{}};
        if (args.size() == 1)
            if (auto n = parseNumber(args[0])) return Step{Exit{n}};
        return std::nullopt;
    }
    if (verb == "ARJ") {
        if (auto cmd = parseArjCommand(args)) return Step{*cmd};
    }
    return std::nullopt;
}

}  // namespace

std::optional<ArjCommand> parseArjLine(const std::string& line) {
    const std::optional<Step> step = parseLine(line);
    if (!step) return std::nullopt;
    if (const auto* arj = std::get_if<ArjCommand>(&*step)) return *arj;
    return std::nullopt;
}

int runBatchText(const std::string& text, const BatchEnvironment& env) {
    // Every line is read before anything runs: one line the interpreter does not know stops
    // the whole file, as a half-run batch file could leave things half done.
    std::vector<Step> steps;
    std::string content = text;
    if (auto eof = content.find('\x1A'); eof != std::string::npos) content.resize(eof);
    std::istringstream in(content);
    std::string line;
    while (std::getline(in, line)) {
        auto step = parseLine(line);
        if (!step) return kBatchCommandNotFound;
        steps.push_back(std::move(*step));
    }

    int status = 0;
    for (const auto& step : steps) {
        if (const auto* exit = std::get_if<Exit>(&step)) return exit->status.value_or(status);
        if (const auto* arj = std::get_if<ArjCommand>(&step)) status = runArjCommand(*arj, env);
    }
    return status;
}

}  // namespace os
