#pragma once
// Looking up names in host folders without regard to letter case, as the system's own file
// names are compared.
#include <optional>
#include <string>

namespace os {

// The entry of host folder `dir` that equals `name` without regard to case: the exact name when
// it exists, else the first such entry in byte order (so the answer does not depend on the
// listing order); nothing when there is none or the folder cannot be read.
std::optional<std::string> matchEntry(const std::string& dir, const std::string& name);

// "dir/name" without doubling the slash of "/".
std::string hostJoin(const std::string& dir, const std::string& name);

}  // namespace os
