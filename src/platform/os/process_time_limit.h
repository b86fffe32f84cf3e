#pragma once
// How long an outside program the launcher waits for (the archiver of a batch file) may run
// before it is taken for hung and ended: a fixed allowance plus time in proportion to the bytes
// it has to work through. An archiver that spins on a crafted archive would otherwise hold the
// launcher for ever behind its wait window.
#include <chrono>
#include <cstdint>

namespace os {

struct ProcessTimeLimit {
    // Two minutes cover start-up and a whole diskette at its own slow pace; past that one
    // second per MiB, a rate that even a USB 1.1 pen-drive keeps up with.
    std::chrono::milliseconds base{120'000};
    uint64_t bytesPerSecond = 1024 * 1024;

    std::chrono::milliseconds forBytes(uint64_t bytes) const {
        const uint64_t rate = bytesPerSecond == 0 ? 1 : bytesPerSecond;
        const uint64_t extraMs = bytes / rate * 1000 + bytes % rate * 1000 / rate;
        return base + std::chrono::milliseconds(static_cast<int64_t>(extraMs));
    }
};

}  // namespace os
