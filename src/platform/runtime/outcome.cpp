#include "outcome.h"

namespace rt {

Outcome Outcome::stopped(const std::string& text) {
    Outcome o;
    o.finished = false;
    o.why.reserve(text.size());
    for (char c : text) {
        const unsigned char u = c;
        if (u == '\r') continue;  // a CR LF becomes one blank
        o.why += (u < 0x20 || u == 0x7F) ? ' ' : c;
    }
    return o;
}

}  // namespace rt
