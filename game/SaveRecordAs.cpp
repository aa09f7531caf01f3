#include "game/SaveRecordAs.h"

#include "framework/FileDialog.h"
#include "game/RecordMessages.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "transport/Log.h"

int SaveRecordAs(void* owner, const RecordHeader& header, const RecordStayInfo& stay, std::span<const MoveRecord> moves,
                 std::string* savedPath)
{
    const std::string& title = Gbk(u8"保存棋谱");
    const std::string folder = GetRecordFolder();
    if (folder.empty()) {
        MessageBox(owner, Gbk(u8"棋谱没有保存，无法建立棋谱文件夹。"), title, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    std::string fileName = AutoSaveFileName(stay.players[0], stay.players[1], GetLocalTimeNow());
    std::string chosenFolder;
    if (!SaveFileDialog(owner, title, folder, Gbk(u8"存盘文件(*.pjv)") + "|*.pjv", fileName, chosenFolder))
        return 0;
    const std::string path = chosenFolder + fileName;
    std::string error;
    int written = 0;
    {
        BusyCursorScope busy;
        written = WriteRecordFile(path, header, stay, moves, &error);
    }
    if (!written) {
        LogPrintf("record not saved to %s: %s", path.c_str(), error.c_str());
        MessageBox(owner, RecordSaveMessage(path), title, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (savedPath)
        *savedPath = path;
    return 1;
}
