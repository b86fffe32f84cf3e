#include "remote_menu.h"

#include "platform/context/context.h"
#include "platform/runtime/code_page.h"

namespace launcher {

namespace {

// Lengths and padding count characters, not bytes: the items are UTF-8.
size_t characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The first `count` characters of `s`, padded with blanks to `count`.
std::string padRight(const std::string& s, size_t count) {
    size_t bytes = 0, seen = 0;
    while (bytes < s.size() && seen < count) {
        ++bytes;
        while (bytes < s.size() && (static_cast<unsigned char>(s[bytes]) & 0xC0) == 0x80) ++bytes;
        ++seen;
    }
    return s.substr(0, bytes) + std::string(count - seen, ' ');
}

}  // namespace

int BUTTONMENU(Context& ctx, std::vector<std::string>& items, const std::string& title, int width) {
    size_t longest = 0;
    for (std::string& item : items) {
        if (item.empty() || item.front() != '&') item = "&" + rt::trim(item);
        longest = std::max(longest, characters(rt::trim(item)));
    }
    // Every text padded to the longest, so that they line up in the fixed-pitch font; an item
    // that kept trailing blanks past that length loses only those.
    std::vector<std::string> shown;
    shown.reserve(items.size());
    for (const std::string& item : items) shown.push_back(padRight(item, longest));
    return ctx.ui.buttonMenu(shown, title, width);
}

void MENUREMOTO(Context& ctx) {
    std::vector<std::string> items = {"1 = Show My PC", "2 = Team Viewer", "3 = Ammyy",
                                      "4 = Desistir"};
    static const char* const kTools[] = {"SHOWMYPC.EXE", "TEAMVIEW.EXE", "AMMYY.EXE"};
    int choice = BUTTONMENU(ctx, items, "Opções de Acesso Remoto", 250);
    // By bare name, found beside the launcher; the tool runs on by itself and no message
    // follows, whether it started or not.
    if (choice >= 1 && choice <= 3) ctx.os.startProgram(kTools[choice - 1]);
}

}  // namespace launcher
