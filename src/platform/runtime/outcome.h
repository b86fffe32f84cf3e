#pragma once
// How an operation that runs only when it is called ended, for the caller outside the program
// (`launcher --call`): it ran to its end, or it stopped short (a stop box, a refusal, a mail
// not sent) and `why` says so in one line, in the words the user was shown.
#include <string>

namespace rt {

struct Outcome {
    bool finished = true;
    std::string why;  // one line; empty when finished

    static Outcome done() { return {}; }
    // `text` as a box showed it: line breaks and other control characters become blanks.
    static Outcome stopped(const std::string& text);
};

}  // namespace rt
