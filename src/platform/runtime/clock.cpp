#include "clock.h"

#include <thread>

namespace rt {

void Sleeper::sleep(std::chrono::milliseconds ms) {
    std::this_thread::sleep_for(ms);
}

namespace {
Clock systemClock;
Sleeper realSleeper;
Clock* currentClock = &systemClock;
Sleeper* currentSleeper = &realSleeper;
}  // namespace

Clock& clock() {
    return *currentClock;
}
void setClock(Clock* c) {
    currentClock = c ? c : &systemClock;
}
Sleeper& sleeper() {
    return *currentSleeper;
}
void setSleeper(Sleeper* s) {
    currentSleeper = s ? s : &realSleeper;
}

}  // namespace rt
