#include "game/RecordMessages.h"

#include "framework/TextUtils.h"
#include "platform/Text.h"

#include <filesystem>

namespace {

std::string ShownName(const std::string& path)
{
    std::string name = std::filesystem::path(path).filename().string();
    return Utf8ToGbk(name.empty() ? path : name);
}

} // namespace

const std::string& RecordBoxCaption()
{
    return Gbk(u8"棋谱");
}

std::string RecordLoadMessage(const std::string& path, const RecordLoadResult& result)
{
    const char8_t* reason = nullptr;
    switch (result.error) {
    case RecordError::None:
        return {};
    case RecordError::Damaged:
        return FillText(Gbk(u8"棋谱文件“%s”第%d步以后的着法已损坏，只读入了前%d步。"),
                        {ShownName(path), std::to_string(result.movesKept), std::to_string(result.movesKept)});
    case RecordError::CannotOpen:
        reason = u8"文件无法打开";
        break;
    case RecordError::NotARecord:
        reason = u8"这不是棋谱文件";
        break;
    case RecordError::TooShort:
        reason = u8"文件不完整";
        break;
    case RecordError::TooLarge:
        reason = u8"文件太大，不是棋谱文件";
        break;
    }
    return FillText(Gbk(u8"无法读入棋谱文件“%s”：%s。"), {ShownName(path), Gbk(reason)});
}

std::string RecordSaveMessage(const std::string& path)
{
    return FillText(Gbk(u8"棋谱没有保存，无法写入文件“%s”。\n请确认文件夹存在、可以写入，并且磁盘还有空间。"),
                    {ShownName(path)});
}
