/*
 * Runs the platform's save dialog and splits the full path it yields into folder and name, so that
 * joining the two gives the chosen path again.
 */
#include "framework/FileDialog.h"

#include "platform/Dialogs.h"
#include "platform/Folders.h"

int SaveFileDialog(void* owner, const std::string& title, const std::string& initialFolder, const std::string& filter,
                   std::string& fileName, std::string& folder)
{
    folder.clear();
    std::string chosen;
    if (!GetSaveFileName(owner, title, initialFolder, filter, fileName, chosen) || chosen.empty())
        return 0;
    folder = DirectoryOf(chosen);
    fileName = chosen.substr(folder.size());
    return folder.empty() ? 0 : 1;
}
