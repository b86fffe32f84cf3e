#pragma once
// The accounting export's last step: the text files of .\MMQ packed into one ZIP archive in
// .\MMQ (replacing an archive of the same period) and the archive mailed to the accounting
// office through VDMAIL, each half inside its wait window.
//
// The step checks its own work: the archive must read back holding every listed file whole,
// and the server must accept the message. On any failure the user gets a stop box saying that
// the file was not sent and why, and the step returns false, so that the export tells of a
// sent archive only when it was sent. The archive stays in .\MMQ either way.
#include <string>
#include <vector>

#include "platform/runtime/date.h"

struct Context;

namespace accounting {

// "KRIX_" + first day + "_" + last day + ".ZIP", each day as ddmmyyyy.
std::string archiveName(const rt::Date& first, const rt::Date& last);

// `files`: the text files as the export lists them (".\MMQ\DATA.TXT" ...), archived in this
// order under their folder and name ("MMQ/DATA.TXT"). `officeAddress` receives the mail;
// `ownAddress` is named in the subject. True when the archive was made and the mail accepted;
// otherwise `notSentBox` receives the text of the stop box that said why.
bool archiveAndMail(Context& ctx, const std::string& archiveName,
                    const std::vector<std::string>& files, const std::string& officeAddress,
                    const std::string& ownAddress, std::string* notSentBox = nullptr);

}  // namespace accounting
