#pragma once
// The files an "ARJ a" line of a batch file takes, found here rather than by the archiver:
// Debian's arj matches masks with regard to case and recurses only for its first mask, while
// the system's masks are DOS masks (case-insensitive, every one recursive under -r).
#include <string>
#include <string_view>
#include <vector>

namespace os {

// A DOS mask ("*.DB?", "SAVE*.*", "CEP.*") against one file name, without regard to case.
// "*" spans any run of characters, dots included; "?" is one character; once the name has
// ended, what is left of the mask matches when it holds only ".", "?" and "*" (so "CEP.*"
// takes "CEP" and "SAVE*.*" takes "SAVE").
bool dosMaskMatches(std::string_view mask, std::string_view name);

struct ArjSelection {
    std::vector<std::string> masks;     // files to take
    std::vector<std::string> excludes;  // -x masks, tested against base names
    bool recurse = false;               // -r: every folder below the root too
};

// Relative paths ("BIL/CADEMP.DBF", sorted) of the regular files under `root` that the
// selection takes. Never taken: the archive itself and anything below a folder of its name
// (`archiveHostPath`, compared without regard to case), hidden names (a leading dot, as the
// system's own listings leave them out), and names the archiver would read as masks or that
// cannot stand on one line of a list file ("*", "?", control characters). Links to files and
// folders are followed; a folder is visited once however many links lead to it.
std::vector<std::string> selectArjFiles(const std::string& root, const ArjSelection& selection,
                                        const std::string& archiveHostPath);

// Whether the selection would take a file at `relativePath` ("BIL/CADEMP.DBF"; a backslash also
// separates folders) by the rule selectArjFiles follows: every folder name one it descends into
// (only under -r), the base name taken by a mask and by no -x mask, and no name hidden or
// holding what a list file cannot carry. An archive holding anything else was not made by it.
bool arjSelectionTakes(const ArjSelection& selection, std::string_view relativePath);

}  // namespace os
