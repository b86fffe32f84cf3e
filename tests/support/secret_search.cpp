#include "secret_search.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace testing_support {

namespace {

std::string base64(const std::string& text) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        unsigned v = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8 |
                     (unsigned char)text[i + 2];
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], a[v & 63]};
    }
    if (i < text.size()) {
        unsigned v = (unsigned char)text[i] << 16;
        if (i + 1 < text.size()) v |= (unsigned char)text[i + 1] << 8;
        out += {a[v >> 18], a[(v >> 12) & 63], i + 1 < text.size() ? a[(v >> 6) & 63] : '=', '='};
    }
    return out;
}

}  // namespace

void expectSecretNowhere(const std::string& secret, const std::filesystem::path& root,
                         const std::vector<std::string>& texts) {
    for (const std::string& form : {secret, base64(secret)}) {
        for (const std::string& text : texts)
            EXPECT_EQ(text.find(form), std::string::npos) << "the password shows in: " << text;
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            EXPECT_EQ(content.str().find(form), std::string::npos)
                << "the password is in " << entry.path();
        }
    }
}

}  // namespace testing_support
