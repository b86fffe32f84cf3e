#pragma once
// The workstation's settings file launcher.conf ($XDG_CONFIG_HOME/launcher/, default
// ~/.config/launcher/): an INI file with sections ([drives], [programs], [contact], [download],
// [mail]). A missing file means the defaults. Every key is documented in docs/configuration.md
// and, with its default, in docs/launcher.conf.example. The reader remembers the file and the
// line of every key, so that whoever checks a value can say where a wrong one stands.
#include <map>
#include <optional>
#include <string>

#include "config_error.h"

namespace rt {

class Config {
public:
    static std::string defaultPath();            // where launcher.conf is looked for
    // A missing file: empty config. An unreadable one: ConfigError naming it.
    static Config load(const std::string& path);
    static Config parse(const std::string& text);

    std::optional<std::string> get(const std::string& section, const std::string& key) const;
    std::string get(const std::string& section, const std::string& key,
                    const std::string& fallback) const;
    void set(const std::string& section, const std::string& key, const std::string& value);
    const std::map<std::string, std::string>* section(const std::string& name) const;

    // The file read ("launcher.conf" when parsed from text) and the line a key stood on (0 for a
    // key that was set, not read). A key is named as section() spells it.
    const std::string& path() const { return path_; }
    int lineOf(const std::string& section, const std::string& key) const;
    // The error that reports `problem` at that key's line of this file.
    ConfigError error(const std::string& section, const std::string& key,
                      const std::string& problem) const;

    // Writes the file readable by its owner only.
    void save(const std::string& path) const;

private:
    std::map<std::string, std::map<std::string, std::string>> sections_;  // keys as written
    std::map<std::string, std::map<std::string, int>> lines_;             // the same keys
    std::string path_ = "launcher.conf";
};

}  // namespace rt
