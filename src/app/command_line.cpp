/*
 * Turns the process arguments into a single CommandLine action before anything else runs, and
 * builds the texts printed for --help and --version. parse looks at argv[1] only to choose the
 * path: --call needs exactly one operation name that launcher::findCalledOperation knows, while
 * --help, -h and --version take nothing more. Anything else becomes Refuse with a one-line reason.
 * The usage and the refusals both list the names from launcher::calledOperationNames.
 */
#include "command_line.h"

#include <string_view>
#include <vector>

#include "platform/runtime/config.h"

#ifndef LAUNCHER_VERSION
#define LAUNCHER_VERSION "unknown"
#endif
#ifndef LAUNCHER_DOC_DIR
// It must stay a string literal, because usage() pastes it between adjacent literals rather than
// joining strings.
#define LAUNCHER_DOC_DIR "/usr/local/share/doc/launcher"
#endif

namespace app {

namespace {

// Joins the known names with ", ", so KORVALIS and INDEXACAO become "KORVALIS, INDEXACAO", and no
// names gives "".
std::string knownNames() {
    std::string names;
    for (const std::string& name : launcher::calledOperationNames())
        names += (names.empty() ? "" : ", ") + name;
    return names;
}

// What each called operation is, for the usage; a name missing here is still listed.
std::string_view describe(std::string_view name) {
    if (name == "KORVALIS") return "the audit export into C:\\KORVALIS";
    if (name == "INDEXACAO") return "the re-indexing of the module programs' tables";
    if (name == "EXPORTAMASTERMAQ") return "the accounting export into .\\MMQ, zipped and mailed";
    return "";
}

// Gives a line whose action is Refuse and whose called is still null; the caller prints the reason
// and exits with status 2.
CommandLine refuse(std::string why) {
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.refusal = std::move(why);
    return line;
}

}  // namespace

CommandLine CommandLine::parse(int argc, char** argv) {
    CommandLine line;
    // With no arguments the default Action::Run stands, meaning the main window.
    if (argc < 2) return line;
    const std::string_view first = argv[1];
    if (first == "--call") {
        // argc != 3 catches both a missing name and any extra words after it.
        if (argc != 3) return refuse("--call needs one operation name (" + knownNames() + ")");
        line.called = launcher::findCalledOperation(argv[2]);
        // A null result means the name is unknown; the refusal then lists the accepted names.
        if (!line.called)
            return refuse("unknown operation \"" + std::string(argv[2]) +
                          "\" for --call (known: " + knownNames() + ")");
        line.action = Action::Call;
        return line;
    }
    if (first == "--help" || first == "-h" || first == "--version") {
        // A trailing word after --help or --version is refused rather than ignored.
        if (argc != 2)
            return refuse(std::string(first) + " takes no further argument (see launcher --help)");
        line.action = first == "--version" ? Action::Version : Action::Help;
        return line;
    }
    // Qt's own options (-platform, -style ...) are refused too: the settings of this machine
    // live in launcher.conf and the environment, not on the command line.
    if (first.substr(0, 1) == "-")
        return refuse("unknown option \"" + std::string(first) + "\" (see launcher --help)");
    // Any bare word ends here, since no positional argument exists.
    return refuse("unexpected argument \"" + std::string(first) + "\" (see launcher --help)");
}

std::string CommandLine::version() {
    return std::string("launcher ") + LAUNCHER_VERSION + "\n";
}

std::string CommandLine::usage() {
    std::string text =
        "Usage: launcher                 the main window, started in the installation directory\n"
        "       launcher --call NAME     one operation that no button reaches, then the end\n"
        "       launcher --help | --version\n"
        "\n"
        "Start it with the shared installation directory (module programs, BIL\\CADEMP.DBF,\n"
        "the pictures) as the current directory; every relative name resolves against it.\n"
        "\n"
        "--call NAME runs the start-up's settings, that operation with its real dialogs, the\n"
        "exit-time backup, and ends. NAME, in any case:\n";
    for (const std::string& name : launcher::calledOperationNames()) {
        std::string row = "  " + name;
        const std::string_view what = describe(name);
        if (!what.empty())
            row += std::string(row.size() < 20 ? 20 - row.size() : 1, ' ') + std::string(what);
        text += row + "\n";
    }
    text +=
        "\n"
        "Exit status:\n"
        "  0  the window was closed; with --call, the operation ran to its end (for the\n"
        "     accounting export: the mail server accepted the message)\n"
        "  1  with --call, the operation ended otherwise (Quit in the error dialog, a stop box,\n"
        "     a refusal, the mail not sent), with one line on stderr saying why; or the\n"
        "     launcher could not start: no display, or a launcher.conf it cannot use (file,\n"
        "     line and fault on stderr)\n"
        "  2  a missing or unknown NAME, an unknown option or argument\n"
        "\n"
        "Settings: " +
        rt::Config::defaultPath() +
        "\n"
        "  A missing file means the defaults. Every key: configuration.md and the commented\n"
        "  sample launcher.conf.example, in docs/ of the source, installed in\n"
        "  " LAUNCHER_DOC_DIR "\n";
    return text;
}

}  // namespace app
