#pragma once
// The workstation's settings file launcher.conf ($XDG_CONFIG_HOME/launcher/, default
// ~/.config/launcher/): an INI file with sections ([drives], [programs], [contact], [download],
// [mail]). A missing file means the defaults. Every key is documented in the README.
#include <map>
#include <optional>
#include <string>

namespace rt {

class Config {
public:
    static std::string defaultPath();            // where launcher.conf is looked for
    static Config load(const std::string& path);  // missing file: empty config
    static Config parse(const std::string& text);

    std::optional<std::string> get(const std::string& section, const std::string& key) const;
    std::string get(const std::string& section, const std::string& key,
                    const std::string& fallback) const;
    void set(const std::string& section, const std::string& key, const std::string& value);
    const std::map<std::string, std::string>* section(const std::string& name) const;

    // Writes the file readable by its owner only.
    void save(const std::string& path) const;

private:
    std::map<std::string, std::map<std::string, std::string>> sections_;  // keys as written
};

}  // namespace rt
