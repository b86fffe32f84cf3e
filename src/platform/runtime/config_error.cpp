#include "config_error.h"

namespace rt {

namespace {

std::string sentence(const std::string& file, int line, const std::string& problem) {
    std::string text = "Erro no arquivo de configuração " + file;
    if (line > 0) text += ", linha " + std::to_string(line);
    return text + ": " + problem;
}

}  // namespace

ConfigError::ConfigError(std::string file, int line, std::string problem)
    : std::runtime_error(sentence(file, line, problem)),
      file_(std::move(file)),
      line_(line),
      problem_(std::move(problem)) {}

}  // namespace rt
