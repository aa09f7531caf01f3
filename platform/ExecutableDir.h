// The folder of the running executable, where the client keeps its INI, log, skins, records and temp files.
#pragma once

#include <string>

// The executable's folder ending in "/" (the override when one is set, else from /proc/self/exe).
std::string GetExecutableDir();

// Makes GetExecutableDir answer `dir` (a "/" is added when missing); an empty text restores the real folder.
// The environment variable QNBE_EXE_DIR, when set at start, acts as an override too.
void SetExecutableDirOverride(const std::string& dir);
