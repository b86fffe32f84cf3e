#include "display_check.h"

#include <unistd.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace app {

namespace {

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// One entry of QT_QPA_PLATFORM ("xcb", "wayland-egl", "offscreen:size=800x600").
bool reachable(std::string_view platform) {
    platform = platform.substr(0, platform.find(':'));
    if (platform.substr(0, 3) == "xcb") return named("DISPLAY");
    if (platform.substr(0, 7) == "wayland") return named("WAYLAND_DISPLAY");
    return !platform.empty();  // a platform that draws without a display server
}

QtMessageHandler gPrevious = nullptr;

void onStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (gPrevious)
        gPrevious(type, context, text);
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (type != QtFatalMsg) return;
    // Nothing has run yet (no table is open, no operation started): ending here loses nothing.
    std::fprintf(stderr, "launcher: %s\n", DisplayCheck::message().c_str());
    std::fflush(stderr);
    ::_exit(1);
}

}  // namespace

bool DisplayCheck::configured() {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (!chosen || !*chosen) return named("DISPLAY") || named("WAYLAND_DISPLAY");
    // A list such as "wayland;xcb": Qt tries each in turn.
    std::string_view list = chosen;
    while (!list.empty()) {
        const size_t cut = list.find(';');
        if (reachable(list.substr(0, cut))) return true;
        if (cut == std::string_view::npos) break;
        list.remove_prefix(cut + 1);
    }
    return false;
}

bool DisplayCheck::visible() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal") &&
           platform != QLatin1String("minimalegl");
}

std::string DisplayCheck::message() {
    return "sem tela: não há exibição gráfica para a janela (DISPLAY ou WAYLAND_DISPLAY "
           "não definido ou inalcançável); inicie o lançador numa sessão gráfica";
}

DisplayCheck::StartGuard::StartGuard() : previous_(qInstallMessageHandler(onStartMessage)) {
    gPrevious = previous_;
}

DisplayCheck::StartGuard::~StartGuard() {
    qInstallMessageHandler(previous_);
    gPrevious = nullptr;
}

}  // namespace app
