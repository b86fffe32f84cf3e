#pragma once
// Child processes without a shell: the argument vector is run as given, with the current
// directory and environment of the launcher, and none of its other open files (a table
// descriptor left open in a child would keep its locks alive).
#include <string>
#include <vector>

namespace os {

// Starts argv[0] (a host path) in a new session and forgets it: an intermediate child exits at
// once, so nothing is left to reap. True when the program was executed.
bool spawnDetached(const std::vector<std::string>& argv);

// Starts argv[0] as a child; its pid, or -1 when it could not be executed.
int spawnChild(const std::vector<std::string>& argv);

}  // namespace os
