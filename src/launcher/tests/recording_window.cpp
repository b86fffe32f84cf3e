#include "recording_window.h"

#include <gtest/gtest.h>

namespace launcher_test {

void RecordingWindow::press(const std::string& picture) {
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].picture == picture) {
            presses[i]();
            return;
        }
    }
    ADD_FAILURE() << "no button " << picture;
}

bool RecordingWindow::called(const std::string& prefix) const {
    return indexOf(prefix) != calls.size();
}

size_t RecordingWindow::indexOf(const std::string& prefix) const {
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rfind(prefix, 0) == 0) return i;
    return calls.size();
}

}  // namespace launcher_test
