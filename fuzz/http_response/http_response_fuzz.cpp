// Feeds arbitrary bytes to the download helper as a server's whole answer, served on a local
// socket that the server closes after it, then reads the file it kept as a detached signature.
// A broken answer must leave no file and no cut file, never crash or hang; a file kept must end
// in the one 0x1A the helper adds.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz_scratch.h"
#include "launcher/download.h"
#include "support/unix_answer_server.h"

namespace {

// The supplier's key: 32 bytes as hex.
const std::string kPublicKey(64, 'a');

struct Setup {
    std::string dir = fuzz_support::scratchFolder("fuzz_http_");
    std::string target = dir + "/seuexe.exe";
    testing_support::UnixAnswerServer server{fuzz_support::scratchFolder("fuzz_sock_") + "/s"};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* s = new Setup();
    s->server.setAnswer(std::string(reinterpret_cast<const char*>(data), size));
    net::HttpOptions options;
    options.connectTimeout = std::chrono::milliseconds(2000);
    options.idleTimeout = std::chrono::milliseconds(2000);
    options.unixSocket = s->server.path();
    std::error_code ec;
    std::filesystem::remove(s->target, ec);
    const bool kept = launcher::DOWNLOADFILE("http://downloads.example.com.br/executavel.txt",
                                             s->target, options);

    if (kept && std::filesystem::exists(s->target)) {
        std::ifstream in(s->target, std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        const std::string bytes = body.str();
        if (bytes.empty() || bytes.back() != '\x1A') std::abort();
        (void)launcher::signatureValid("program", bytes.substr(0, bytes.size() - 1), kPublicKey);
    }
    // No temporary file is ever left beside the target.
    for (const auto& entry : std::filesystem::directory_iterator(s->dir))
        if (entry.path() != s->target) std::abort();
    return 0;
}
