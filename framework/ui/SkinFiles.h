// Finding files inside a skin folder. Skins are made elsewhere (often on Windows) and may be downloaded, so the
// names in their skin.ini and the names of their files do not agree on letter case, and a value of skin.ini must
// never reach outside its folder.
#pragma once

#include <string>
#include <string_view>

// The path of the file that `relative` names inside the folder `skinDir`: each part of the name is matched first
// exactly, then without regard to ASCII letter case. Empty when the name is empty, absolute (a leading "/" or
// "\\", or a drive letter), holds a ".." part, leads outside the folder through a link, or names no regular file.
// Backslashes count as separators, as in skins written for Windows.
std::string ResolveSkinFile(const std::string& skinDir, std::string_view relative);

// True when `relative` may be joined to a skin folder at all: not empty, not absolute, no ".." part.
bool IsSafeSkinName(std::string_view relative);

// The folder of a file path with its trailing "/" ("" for a name without a folder).
std::string FolderOf(const std::string& path);
