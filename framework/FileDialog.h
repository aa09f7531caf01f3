// The save-file dialog as the game calls it: a proposed name in, the chosen folder and name out.
#pragma once

#include <string>

// Asks where to save. `title` and `filter` are GBK ("存盘文件(*.pjv)|*.pjv"); `initialFolder`, `fileName` and
// `folder` are file-system paths. `folder` is emptied first; when the user chose a file, `folder` becomes its
// folder (ending in "/") and `fileName` its name, and the result is non-zero. Cancelled: 0, `fileName` unchanged.
int SaveFileDialog(void* owner, const std::string& title, const std::string& initialFolder, const std::string& filter,
                   std::string& fileName, std::string& folder);
