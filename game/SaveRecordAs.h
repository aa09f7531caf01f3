// Saving a game record where the user chooses (the tool strip's save button): the save-file dialog titled
// "保存棋谱" opens in the records folder with the filter "存盘文件(*.pjv)" and the auto-save name as the proposal;
// the record is written where the user said (a game without moves too: the head and the records of the stay),
// through a temporary file, so a failed save leaves an older file intact. A save that fails is told in an error
// box with its reason. Dialog and box go through the dialog interface (platform/Dialogs.h).
#pragma once

#include "game/board/MoveRecord.h"
#include "game/board/RecordFile.h"
#include "game/board/RecordHeader.h"

#include <span>
#include <string>

// 1 when the record was saved (its path in `savedPath` when given); 0 when the user cancelled or the save failed.
int SaveRecordAs(void* owner, const RecordHeader& header, const RecordStayInfo& stay, std::span<const MoveRecord> moves,
                 std::string* savedPath = nullptr);
