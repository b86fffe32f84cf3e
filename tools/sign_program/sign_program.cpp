// sign_program: the supplier's side of the launcher's download check. Makes an Ed25519 key
// pair, signs a program file with a detached signature, and checks a signature, with libsodium
// as the launcher does.
//
//   sign_program keygen SECRET_KEY_FILE      writes the secret key (owner-only), prints the
//                                           public key (hex) for [download] public_key
//   sign_program sign SECRET_KEY_FILE PROGRAM [SIGNATURE]
//                                           writes the 64-byte signature, by default to
//                                           PROGRAM.sig, to publish beside the program
//   sign_program verify PUBLIC_KEY PROGRAM [SIGNATURE]
//                                           exit code 0 when the signature checks
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::cerr << "usage: sign_program keygen SECRET_KEY_FILE\n"
                 "       sign_program sign SECRET_KEY_FILE PROGRAM [SIGNATURE]\n"
                 "       sign_program verify PUBLIC_KEY_HEX PROGRAM [SIGNATURE]\n";
    return 2;
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

std::string hex(const unsigned char* bytes, size_t size) {
    std::vector<char> text(2 * size + 1);
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    return text.data();
}

bool fromHex(const std::string& text, unsigned char* out, size_t size) {
    std::string t = text;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ')) t.pop_back();
    size_t len = 0;
    return t.size() == 2 * size &&
           sodium_hex2bin(out, size, t.c_str(), t.size(), nullptr, &len, nullptr) == 0 &&
           len == size;
}

int keygen(const std::string& secretPath) {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    // Created for its owner only, and never over an existing key.
    int fd = ::open(secretPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        std::perror(secretPath.c_str());
        return 1;
    }
    std::string text = hex(sk, sizeof sk) + "\n";
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ok = ::close(fd) == 0 && ok;
    sodium_memzero(sk, sizeof sk);
    sodium_memzero(text.data(), text.size());
    if (!ok) {
        std::cerr << "cannot write " << secretPath << "\n";
        return 1;
    }
    std::cout << hex(pk, sizeof pk) << "\n";
    return 0;
}

int sign(const std::string& secretPath, const std::string& program, std::string sigPath) {
    std::string keyText, content;
    unsigned char sk[crypto_sign_SECRETKEYBYTES], sig[crypto_sign_BYTES];
    if (!readFile(secretPath, keyText) || !fromHex(keyText, sk, sizeof sk)) {
        std::cerr << "not a secret key: " << secretPath << "\n";
        return 1;
    }
    if (!readFile(program, content)) {
        std::cerr << "cannot read " << program << "\n";
        return 1;
    }
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(content.data()),
                         content.size(), sk);
    sodium_memzero(sk, sizeof sk);
    if (sigPath.empty()) sigPath = program + ".sig";
    std::ofstream out(sigPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(sig), sizeof sig);
    if (!out.flush()) {
        std::cerr << "cannot write " << sigPath << "\n";
        return 1;
    }
    return 0;
}

int verify(const std::string& publicHex, const std::string& program, std::string sigPath) {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    std::string content, sig;
    if (!fromHex(publicHex, pk, sizeof pk)) {
        std::cerr << "not a public key (64 hex digits)\n";
        return 2;
    }
    if (sigPath.empty()) sigPath = program + ".sig";
    if (!readFile(program, content) || !readFile(sigPath, sig) || sig.size() != crypto_sign_BYTES) {
        std::cerr << "cannot read the program or its 64-byte signature\n";
        return 1;
    }
    bool ok = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.data()),
                                          reinterpret_cast<const unsigned char*>(content.data()),
                                          content.size(), pk) == 0;
    std::cout << (ok ? "good signature" : "BAD signature") << "\n";
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0) return 1;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "keygen") return keygen(args[1]);
    if ((args.size() == 3 || args.size() == 4) && args[0] == "sign")
        return sign(args[1], args[2], args.size() == 4 ? args[3] : "");
    if ((args.size() == 3 || args.size() == 4) && args[0] == "verify")
        return verify(args[1], args[2], args.size() == 4 ? args[3] : "");
    return usage();
}
