#pragma once
// MAIN, the launcher's whole life: run-wide settings and public variables, the company
// register and client flags, the main window with its picture, message bar and button bar, the
// file chores of the installation directory, the start-up batch file, the event loop, and the
// shut-down in order. rt::ProgramExit thrown by an operation passes through untouched (without
// the shut-down steps), for main to run the exit-time procedure.
#include <string>

struct Context;

namespace launcher {

class MainWindowPort;

inline constexpr const char* kMainTitle = "Sistemas - Vordana Informática";
inline constexpr int kButtonWidth = 174;
inline constexpr int kButtonHeight = 49;
// More buttons than this make the bar float.
inline constexpr int kDockedButtonLimit = 11;

// The maker's contact line of the message bar, from launcher.conf [contact] phone, fax, email.
std::string contactLine(const Context& ctx);

void MAIN(Context& ctx, MainWindowPort& window);

// The start-up's first public variables with their declared values: the client flags false and
// the backup folder empty (a called operation runs without the window and its register step).
void declareClientPublics(Context& ctx);

}  // namespace launcher
