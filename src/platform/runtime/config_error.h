#pragma once
// A launcher.conf that cannot be used: which file, which line (0 when the fault is not one
// line's, such as an unreadable file) and what is wrong, in the Portuguese shown to the user.
// what() is the whole sentence, ready for a box and for stderr.
#include <stdexcept>
#include <string>

namespace rt {

class ConfigError : public std::runtime_error {
  public:
    ConfigError(std::string file, int line, std::string problem);

    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const std::string& problem() const { return problem_; }

  private:
    std::string file_;
    int line_;
    std::string problem_;
};

}  // namespace rt
