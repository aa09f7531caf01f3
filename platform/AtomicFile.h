// Replacing a file as a whole, so that a reader (another process, or this one after a crash) sees either the old
// content or the new one, never a half-written file: the bytes go into a temporary file in the same folder, are
// flushed to the disk, and the temporary file is renamed over the target. A file that is replaced keeps its mode;
// a new one gets the usual mode (0666 under the umask).
#pragma once

#include <cstddef>
#include <string>

// Writes size bytes as the new content of path. True on success; on failure the target is as it was, the
// temporary file is gone, and `error` (when given) names the step that failed and the system's reason.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* error = nullptr);
