#pragma once
// Windows share modes emulated on POSIX with open-file-description locks (F_OFD_SETLK), which
// also hold between two opens in one process: a shared open holds a read lock on one byte
// above every byte the FoxPro lock schemes can reach (os/lock_offsets.h), an exclusive open a
// write lock on it. Module programs and tests that want to hold a table exclusively take the
// same lock. Beside it, as the xBase programs built on Linux take their share modes, a
// whole-file flock() (LOCK_SH or LOCK_EX), except on file systems that emulate flock() with
// byte-range locks (NFS, SMB), where it would collide with the record locks.
#include <cstdint>
#include <string>

namespace os {

enum class ShareResult { Ok, Refused, Failed };

// Takes the share-mode locks on an open descriptor: shared (read lock, LOCK_SH) or exclusive
// (write lock, LOCK_EX). Refused, with nothing held, when another open holds a conflicting one
// of either kind. Both end with the descriptor.
ShareResult acquireShareMode(int fd, bool exclusive);

// True when another open holds the file exclusively (the copy of a file held elsewhere is
// skipped); false when the file is free or cannot be opened.
bool heldExclusivelyElsewhere(const std::string& hostPath);

// One attempt at a byte-range lock; false when another open holds a conflicting lock.
bool tryLockRange(int fd, int64_t start, int64_t length, bool exclusive);
void unlockRange(int fd, int64_t start, int64_t length);

}  // namespace os
