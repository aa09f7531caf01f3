// Folders of the platform: the "system folder" that holds the platform INI shared with the lobby, and small
// folder helpers. Paths use "/".
#pragma once

#include <string>
#include <vector>

// The system folder, without a trailing "/": $QNBE_SYSTEM_DIR when set, else $XDG_CONFIG_HOME (when absolute),
// else ~/.config. A test override (SetSystemDirOverride) comes first.
std::string GetSystemDir();

// Makes GetSystemDir answer `dir`; an empty text restores the environment's answer.
void SetSystemDirOverride(const std::string& dir);

// The drive and folder part of a path: everything up to and including its last "/", empty when it has none.
std::string DirectoryOf(const std::string& path);

// True when `path` names an existing folder.
bool FolderExists(const std::string& path);

// Creates a folder and any missing parents (mode 0777 under the umask). True when it exists afterwards.
bool CreateFolder(const std::string& path);

// The names of the sub-folders of a folder ("." and ".." excluded), sorted; empty when it cannot be read.
std::vector<std::string> ListSubfolders(const std::string& dir);
