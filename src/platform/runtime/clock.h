#pragma once
// Time and waits, replaceable in tests: the half-second waits of temporary names and the
// like go through Sleeper, "today" and "now" through Clock.
#include <chrono>
#include <ctime>

namespace rt {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::time_t now() const { return std::time(nullptr); }  // wall clock, seconds
};

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep(std::chrono::milliseconds ms);
};

// The clock and sleeper the program uses; tests install their own.
Clock& clock();
void setClock(Clock* clock);  // nullptr restores the system clock
Sleeper& sleeper();
void setSleeper(Sleeper* sleeper);  // nullptr restores the real sleeper

}  // namespace rt
