#include "config.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "code_page.h"

namespace rt {

namespace {

std::string trimBlanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return std::string(s.substr(b, e - b));
}

std::string homeDir() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Creates the folder and its missing parents, private to the owner (the file in it may hold
// a password).
void makeDirs(const std::string& dir) {
    if (dir.empty() || dir == "/" || dir == ".") return;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return;
    makeDirs(parentOf(dir));
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot create folder " + dir + ": " + std::strerror(errno));
}

// What the system says of a file it cannot read, in the user's words.
std::string unreadable(int err) {
    return std::string("o arquivo não pode ser lido (") + std::strerror(err) + ")";
}

}  // namespace

std::string Config::defaultPath() {
    // An XDG_CONFIG_HOME that is not absolute is to be ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base = (xdg && xdg[0] == '/') ? std::string(xdg) : homeDir() + "/.config";
    return base + "/launcher/launcher.conf";
}

Config Config::load(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return Config();  // nothing configured yet
        throw ConfigError(path, 0, unreadable(errno));
    }
    std::string text;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            throw ConfigError(path, 0, unreadable(err));
        }
        if (n == 0) break;
        text.append(buf, size_t(n));
    }
    ::close(fd);
    Config config = parse(text);
    config.path_ = path;
    return config;
}

Config Config::parse(const std::string& text) {
    Config config;
    std::string section;
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        std::string line = trimBlanks(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            auto close = line.find(']');
            if (close != std::string::npos)
                section = lowerAscii(trimBlanks(line.substr(1, close - 1)));
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;  // not a setting; ignored like a comment
        std::string key = trimBlanks(line.substr(0, eq));
        if (key.empty()) continue;
        // The value is kept whole after the '=': a password may hold ';' or '#'.
        config.sections_[section][key] = trimBlanks(line.substr(eq + 1));
        config.lines_[section][key] = number;
    }
    return config;
}

std::optional<std::string> Config::get(const std::string& section, const std::string& key) const {
    auto s = sections_.find(lowerAscii(section));
    if (s == sections_.end()) return std::nullopt;
    auto k = s->second.find(key);
    if (k != s->second.end()) return k->second;
    // Keys are matched without regard to case as a fallback ("c=" for drive C).
    const std::string upper = upperAscii(key);
    for (const auto& [name, value] : s->second)
        if (upperAscii(name) == upper) return value;
    return std::nullopt;
}

std::string Config::get(const std::string& section, const std::string& key,
                        const std::string& fallback) const {
    auto v = get(section, key);
    return v ? *v : fallback;
}

void Config::set(const std::string& section, const std::string& key, const std::string& value) {
    auto& keys = sections_[lowerAscii(section)];
    const std::string upper = upperAscii(key);
    for (auto& [name, old] : keys)
        if (upperAscii(name) == upper) {
            old = value;
            return;
        }
    keys[key] = value;
}

const std::map<std::string, std::string>* Config::section(const std::string& name) const {
    auto s = sections_.find(lowerAscii(name));
    return s == sections_.end() ? nullptr : &s->second;
}

int Config::lineOf(const std::string& section, const std::string& key) const {
    auto s = lines_.find(lowerAscii(section));
    if (s == lines_.end()) return 0;
    auto k = s->second.find(key);
    return k == s->second.end() ? 0 : k->second;
}

ConfigError Config::error(const std::string& section, const std::string& key,
                          const std::string& problem) const {
    return ConfigError(path_, lineOf(section, key), problem);
}

void Config::save(const std::string& path) const {
    std::ostringstream out;
    auto writeSection = [&](const std::string& name,
                            const std::map<std::string, std::string>& keys) {
        if (!name.empty()) out << '[' << name << "]\n";
        for (const auto& [k, v] : keys) out << k << '=' << v << '\n';
        out << '\n';
    };
    if (auto s = sections_.find(""); s != sections_.end()) writeSection("", s->second);
    for (const auto& [name, keys] : sections_)
        if (!name.empty()) writeSection(name, keys);
    const std::string text = out.str();

    makeDirs(parentOf(path));
    // Written beside the target and renamed over it, so that a failed write never leaves a
    // cut file; created 0600 from the start so that no other user can ever read a password.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    ::fchmod(fd, 0600);  // a leftover temporary file may have had another mode
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
        }
        done += size_t(n);
    }
    int err = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
    }
}

}  // namespace rt
