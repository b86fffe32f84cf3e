#pragma once
// For tests of anything that handles a password: fails the test when the secret, as typed or
// in the Base64 form that SMTP's AUTH LOGIN sends, appears in any file below `root` or in any
// of the texts given (captured output, the boxes shown).
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

void expectSecretNowhere(const std::string& secret, const std::filesystem::path& root,
                         const std::vector<std::string>& texts = {});

}  // namespace testing_support
