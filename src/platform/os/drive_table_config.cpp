// The drive table read from launcher.conf's [drives] section. Kept apart from the table itself
// so that the table links without the settings reader.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "../runtime/ascii_case.h"
#include "drive_table.h"
#include "platform/runtime/config.h"

namespace os {

namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// $XDG_DATA_HOME/launcher/c, or ~/.local/share/launcher/c (a relative XDG_DATA_HOME does not
// count, as the XDG rules say).
std::string defaultDriveC() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            throw std::runtime_error(
                "Nem XDG_DATA_HOME nem HOME indicam uma pasta para a unidade C: (defina C= na "
                "seção [drives] de launcher.conf)");
        base = std::string(home) + "/.local/share";
    }
    return base + "/launcher/c";
}

}  // namespace

DriveTable DriveTable::fromConfig(const rt::Config& config) {
    DriveTable table;
    const auto* section = config.section("drives");
    if (section) {
        for (const auto& [rawKey, rawValue] : *section) {
            if (!rt::equalsIgnoringCase(trim(rawKey), "root")) continue;
            std::string value = trim(rawValue);
            if (value.size() != 1 || !isDriveLetter(value[0]))
                throw config.error(
                    "drives", rawKey,
                    "[drives] root=" + value + ": a unidade raiz precisa ser uma letra de A a Z");
            table.setRootLetter(value[0]);
        }
    }
    bool haveC = table.rootLetter() == 'C';
    if (section) {
        for (const auto& [rawKey, rawValue] : *section) {
            std::string key = trim(rawKey);
            std::string value = trim(rawValue);
            if (rt::equalsIgnoringCase(key, "root")) continue;
            if (key.size() != 1 || !isDriveLetter(key[0]))
                throw config.error(
                    "drives", rawKey,
                    "[drives] " + key + ": não é uma letra de unidade (A a Z) nem root");
            if (rt::upperAscii(key[0]) == table.rootLetter())
                throw config.error("drives", rawKey,
                                   "[drives] " + key + ": esta letra já é a unidade raiz (root=" +
                                       std::string(1, table.rootLetter()) + ")");
            Drive drive;
            drive.letter = key[0];
            size_t comma = value.rfind(',');
            if (comma != std::string::npos) {
                std::string flag = trim(value.substr(comma + 1));
                if (!rt::equalsIgnoringCase(flag, "removable"))
                    throw config.error("drives", rawKey,
                                       "[drives] " + key + ": marca desconhecida \"" + flag +
                                           "\" depois da vírgula (só removable é aceita)");
                drive.removable = true;
                value = trim(value.substr(0, comma));
            }
            if (value.empty() || value[0] != '/')
                throw config.error(
                    "drives", rawKey,
                    "[drives] " + key + "=" + value +
                        ": a pasta precisa ser um caminho absoluto, começando por /");
            drive.hostRoot = value;
            if (rt::upperAscii(key[0]) == 'C') haveC = true;
            table.add(std::move(drive));
        }
    }
    if (!haveC) {
        std::string folder = defaultDriveC();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec)
            throw std::runtime_error("Não foi possível criar a pasta da unidade C: " + folder +
                                     " (" + ec.message() + ")");
        table.add(Drive{'C', folder, false});
    }
    return table;
}

}  // namespace os
