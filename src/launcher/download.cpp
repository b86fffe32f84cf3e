#include "download.h"

#include <sodium.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/context/context.h"
#include "platform/runtime/code_page.h"

namespace launcher {

namespace fs = std::filesystem;

namespace {

constexpr char kEndOfFile = 0x1A;
constexpr const char* kProgram = "seuexe.exe";

// A fresh name beside the target, opened exclusively so that no other file is overwritten.
std::FILE* openTemporary(const std::string& target, std::string& name) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x.part", unsigned(random()));
        name = target + suffix;
        if (std::FILE* f = std::fopen(name.c_str(), "wbx")) return f;
    }
    name.clear();
    return nullptr;
}

// Hex or base64 text (blanks around it ignored) to exactly `size` bytes.
bool decodeText(const std::string& text, size_t size, std::string& out) {
    std::string t = rt::trim(text);
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    out.assign(size, '\0');
    size_t len = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    if (t.size() == 2 * size &&
        sodium_hex2bin(bytes, size, t.c_str(), t.size(), nullptr, &len, nullptr) == 0 &&
        len == size)
        return true;
    for (int variant :
         {sodium_base64_VARIANT_ORIGINAL, sodium_base64_VARIANT_URLSAFE,
          sodium_base64_VARIANT_ORIGINAL_NO_PADDING, sodium_base64_VARIANT_URLSAFE_NO_PADDING}) {
        if (sodium_base642bin(bytes, size, t.c_str(), t.size(), nullptr, &len, nullptr, variant) ==
                0 &&
            len == size)
            return true;
    }
    return false;
}

std::string readWhole(const std::string& hostPath, bool& ok) {
    std::ifstream in(hostPath, std::ios::binary);
    ok = bool(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

bool signatureValid(const std::string& content, const std::string& signature,
                    const std::string& publicKey) {
    if (sodium_init() < 0) return false;
    std::string key, sig;
    if (!decodeText(publicKey, crypto_sign_PUBLICKEYBYTES, key)) return false;
    if (signature.size() == crypto_sign_BYTES)
        sig = signature;
    else if (!decodeText(signature, crypto_sign_BYTES, sig))
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.data()),
                                       reinterpret_cast<const unsigned char*>(content.data()),
                                       content.size(),
                                       reinterpret_cast<const unsigned char*>(key.data())) == 0;
}

bool DOWNLOADFILE(const std::string& url, const std::string& targetHostPath) {
    return DOWNLOADFILE(url, targetHostPath, net::HttpOptions{});
}

bool DOWNLOADFILE(const std::string& url, const std::string& targetHostPath,
                  const net::HttpOptions& options) {
    std::string tempName;
    std::FILE* temp = nullptr;
    bool writeFailed = false;
    // The temporary file is made at the first byte: an answer without body touches nothing.
    net::HttpResult result = net::HttpClient(options).get(url, [&](std::string_view piece) {
        if (!temp && !writeFailed) {
            temp = openTemporary(targetHostPath, tempName);
            if (!temp) writeFailed = true;
        }
        if (temp && std::fwrite(piece.data(), 1, piece.size(), temp) != piece.size())
            writeFailed = true;
        return true;  // the body is read to its end even when it cannot be kept
    });
    auto dropTemp = [&] {
        if (temp) std::fclose(temp);
        temp = nullptr;
        if (!tempName.empty()) {
            std::error_code ec;
            fs::remove(tempName, ec);
        }
    };
    if (!result.complete || result.bodyBytes == 0) {
        // Nothing came, or the answer broke off: the target stays as it was.
        dropTemp();
        return false;
    }
    if (!writeFailed && std::fputc(kEndOfFile, temp) == EOF) writeFailed = true;
    if (temp && std::fclose(temp) != 0) writeFailed = true;
    temp = nullptr;
    std::error_code ec;
    if (!writeFailed) {
        fs::rename(tempName, targetHostPath, ec);  // replaces the old target in one step
        if (!ec) return true;
    }
    // Written only in part: neither a cut file nor the old target is left, as a new file of
    // that name could not be written.
    dropTemp();
    fs::remove(targetHostPath, ec);
    return true;
}

void EXECEXE(Context& ctx) {
    const std::string url = rt::trim(ctx.config.get("download", "url", ""));
    const std::string publicKey = ctx.config.get("download", "public_key", "");
    std::string key;
    // Without an address, or without a key to check against, nothing could ever run.
    if (url.empty() || sodium_init() < 0 || !decodeText(publicKey, crypto_sign_PUBLICKEYBYTES, key))
        return;
    std::string target;
    try {
        target = ctx.os.hostPath(kProgram);
    } catch (const std::exception&) {
        return;
    }
    if (!DOWNLOADFILE(url, target)) return;

    bool readOk = false;
    std::string content = readWhole(target, readOk);
    if (!readOk) return;
    if (!content.empty() && content.back() == kEndOfFile) content.pop_back();
    net::HttpResult sigResult;
    std::string signature = net::HttpClient().getBody(url + ".sig", &sigResult);
    if (!sigResult.complete || !signatureValid(content, signature, publicKey)) {
        // Not the supplier's program: it must not stay where it could be started.
        std::error_code ec;
        fs::remove(target, ec);
        return;
    }
    std::error_code ec;
    fs::permissions(target, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
    // By its path in the current directory: the file just checked, not one found elsewhere.
    ctx.os.runAndWait(".\\seuexe.exe", [&ctx] { ctx.ui.processEvents(); });
}

}  // namespace launcher
