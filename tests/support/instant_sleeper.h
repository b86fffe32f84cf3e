#pragma once
// A sleeper that does not sleep, installed as the run's sleeper for as long as it lives: the
// waits of the code under test (one-second notices, lock retries) pass at once, and what they
// asked for is counted.
#include <chrono>

#include "platform/runtime/clock.h"

namespace testing_support {

class InstantSleeper : public rt::Sleeper {
  public:
    InstantSleeper() { rt::setSleeper(this); }
    ~InstantSleeper() override { rt::setSleeper(nullptr); }
    InstantSleeper(const InstantSleeper&) = delete;
    InstantSleeper& operator=(const InstantSleeper&) = delete;

    void sleep(std::chrono::milliseconds ms) override {
        ++naps;
        slept += ms;
    }

    int naps = 0;
    std::chrono::milliseconds slept{0};
};

}  // namespace testing_support
