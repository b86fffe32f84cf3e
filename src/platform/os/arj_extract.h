#pragma once
// Extraction of an archive into the working folder such that nothing lands outside it. The
// archive's headers are read here first, then the archive is listed by the archiver; when the
// two disagree, or any entry names an absolute path, a drive, a ".." step, a name beginning with
// a dot or a character no file name holds (or, when the caller names what the archive may
// hold, anything else), nothing is extracted. Otherwise the archiver extracts into a fresh
// hidden folder inside the working folder, and only regular files and folders are moved from
// there into place (each name matched without regard to case against what exists, as the
// system's file names are); links and special files are never followed or moved. When the
// archiver reports an error, or outlives its time limit, nothing is moved, so a damaged
// archive leaves the tree untouched.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch_process.h"

namespace os {

// The entry names of the archiver's verbose listing ("arj v"), or nullopt when the listing
// cannot be read with certainty (entries out of sequence, a count that disagrees, a number of
// more digits than the archiver prints).
std::optional<std::vector<std::string>> parseArjListing(std::string_view listing);

// The entry names as the archive's own headers hold them, walked header by header from the
// main header at the start of the file to the end marker (each header's CRC checked); nullopt
// for anything else. A stored name may hold any byte, a line break too, which the verbose
// listing cannot show faithfully: these are the names the archiver will write.
std::optional<std::vector<std::string>> readArjHeaderNames(const std::string& archive);

// Whether an entry extracted into a folder stays inside it, and is a name the archiver can
// extract without spinning (none of its names begins with a dot).
bool arjEntryStaysInside(std::string_view name);

struct BatchEnvironment;

// Checks, lists and extracts `archive` (a host path) into env.workDir with `archiver`, each
// archiver run under env.timeLimit for the archive's size. `started` is false when the archiver
// could not be started; `status` is the archiver's exit status (non-zero after a time-out), or
// kArchiveRefused when an entry would land outside or is not one env.extractOnly takes, or 5
// when a file could not be put in place.
BatchProcessResult extractInside(const std::string& archiver, const std::string& archive,
                                 const BatchEnvironment& env);

}  // namespace os
