#pragma once
// Extraction of an archive into the working folder such that nothing lands outside it. The
// archive is listed first, and its headers are read here as well; when the two disagree, or
// any entry names an absolute path, a drive, a ".." step or a character no file name holds,
// nothing is extracted. Otherwise the archiver extracts into a
// fresh hidden folder inside the working folder, and only regular files and folders are moved
// from there into place (each name matched without regard to case against what exists, as the
// system's file names are); links and special files are never followed or moved. When the
// archiver reports an error nothing is moved, so a damaged archive leaves the tree untouched.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch_process.h"

namespace os {

// The entry names of the archiver's verbose listing ("arj v"), or nullopt when the listing
// cannot be read with certainty (entries out of sequence, a count that disagrees).
std::optional<std::vector<std::string>> parseArjListing(std::string_view listing);

// The entry names as the archive's own headers hold them, walked header by header from the
// main header at the start of the file to the end marker (each header's CRC checked); nullopt
// for anything else. A stored name may hold any byte, a line break too, which the verbose
// listing cannot show faithfully: these are the names the archiver will write.
std::optional<std::vector<std::string>> readArjHeaderNames(const std::string& archive);

// Whether an entry extracted into a folder stays inside it.
bool arjEntryStaysInside(std::string_view name);

// Lists, checks and extracts `archive` (a host path) into `workDir` with `archiver`. `started`
// is false when the archiver could not be started; `status` is the archiver's exit status, or
// kArchiveRefused when an entry would land outside, or 5 when a file could not be put in place.
BatchProcessResult extractInside(const std::string& archiver, const std::string& archive,
                                 const std::string& workDir, const std::function<void()>& pump);

}  // namespace os
