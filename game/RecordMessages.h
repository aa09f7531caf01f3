// The texts (GBK) the user sees when a game record cannot be read or saved. File paths are file-system paths
// (UTF-8); only the file's name is shown.
#pragma once

#include "game/board/RecordFile.h"

#include <string>

// Caption of the boxes about record files.
const std::string& RecordBoxCaption();

// Why the file at `path` was not read, or, for a record damaged after some moves, that only those are shown.
// Empty when the record was read whole.
std::string RecordLoadMessage(const std::string& path, const RecordLoadResult& result);

// That the record could not be saved at `path`, with what the user can check (the system's reason goes to the log).
std::string RecordSaveMessage(const std::string& path);
