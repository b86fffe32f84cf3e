#pragma once
// The download helper: DOWNLOADFILE fetches one address over HTTP into a file (the body plus one
// 0x1A); EXECEXE fetches the supplier's program and runs it only when its signature checks.
//
// EXECEXE's settings live in launcher.conf, section [download]: `url` (the program's address)
// and `public_key` (the supplier's Ed25519 public key, hex or base64). The detached signature
// of the program lies beside it, at the program's address with ".sig" appended.
#include <string>

#include "platform/net/http_client.h"

struct Context;

namespace launcher {

// True when a body of at least one byte came; it is then written to `targetHostPath` followed
// by one byte 0x1A (through a temporary file and a rename, so no cut file is ever left; a
// failed write removes the target). False when nothing came, when the answer broke off, or
// on a network failure: the target is then not touched.
bool DOWNLOADFILE(const std::string& url, const std::string& targetHostPath);
bool DOWNLOADFILE(const std::string& url, const std::string& targetHostPath,
                  const net::HttpOptions& options);

// Downloads the program to "seuexe.exe" in the current directory; when its signature checks,
// makes it runnable and runs it, waiting for its end. A file that fails the check is deleted.
void EXECEXE(Context& ctx);

// The authenticity check: `signature` is the supplier's detached Ed25519 signature of
// `content` (64 bytes, or the same as hex or base64 text); `publicKey` is 32 bytes as hex or
// base64 text. False for anything malformed.
bool signatureValid(const std::string& content, const std::string& signature,
                    const std::string& publicKey);

}  // namespace launcher
