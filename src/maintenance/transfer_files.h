#pragma once
// What the generation and the restore of the transfer archive share: their batch files in the
// installation directory, the warning that opens both, what an archive holds, and the deletion
// of an archive that is tried a bounded number of times (another program may hold it open).
#include <string>
#include <vector>

#include "platform/os/arj_file_list.h"

struct Context;

namespace maintenance {

inline constexpr const char* kTransferArchive = "TRANBOFF.ARJ";
inline constexpr const char* kArchiver = "ARJ.EXE";

// First paragraph of the opening question of both operations.
inline constexpr const char* kCloseModulesWarning =
    "Antes de executar esta operação certifique-se de que nenhum módulo do sistema esteja "
    "aberto. Se este computador estiver em uma rede, certifique-se também de que nenhum módulo "
    "do sistema esteja aberto em outro computador da rede.\r\n\r\n";
inline constexpr const char* kAskForArchiver =
    "Solicite à Vordana Informática a instalação do arquivo ARJ.EXE";

// The generation's archiver line.
inline constexpr const char* kGenerateLine =
    "@ARJ a -y -r TRANBOFF.ARJ *.DB? *.FPT *.CDX *.MEM *.TXT -xSAVE*.* -xSALVA*.* -xCEP.* -x*.BAT";
// The files the generation's line takes. A transfer archive holds nothing else, so the restore
// refuses an archive holding anything more (a program, a batch file) before it writes a byte.
os::ArjSelection generatedFiles();

// Creates the batch file empty (an existing one is emptied); false when it cannot be made.
bool createEmptyBatch(Context& ctx, const std::string& name);
// Replaces the batch file's content by `lines`, each ended by CR LF; false on failure.
bool writeBatch(Context& ctx, const std::string& name, const std::vector<std::string>& lines);
// Deletes `path` (the system's own form), trying again a few times while it still exists;
// true once it is gone.
bool deleteWithRetries(Context& ctx, const std::string& path);

}  // namespace maintenance
