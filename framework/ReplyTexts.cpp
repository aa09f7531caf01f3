/*
 * Turns reply codes into GBK texts by searching one of three fixed tables. The tables hold UTF-8
 * and an entry is converted only when its code matches. The three public functions share one
 * search and differ in their table and in what an unlisted code does.
 */
#include "framework/ReplyTexts.h"

#include "platform/Text.h"

namespace {

struct CodeText {
    int code;
    const char8_t* text;
};

constexpr CodeText kRequestTexts[] = {
    {1000, u8"对象不存在。"},
    {1001, u8"对象已存在。"},
    {1010, u8"请求处理失败。"},
    {10000, u8"不支持的请求。"},
    {210008, u8"用户认证失败。"},
    {210010, u8"游戏还没有准备好,请稍候再旁观。"},
    {210020, u8"没有空余的旁观位置。"},
    {210060, u8"进入游戏失败，请重新开始。"},
    {210070, u8"进入游戏失败，请重新开始。"},
    {210078, u8"进入游戏失败，请重新开始。"},
};

constexpr CodeText kOperationTexts[] = {
    {60017, u8"该功能暂不支持。"},
    {60019, u8"非常抱歉，系统正在维护中，请稍候再操作。"},
    {60023, u8"与服务器连接已经断开。"},
    {60027, u8"请求失败，请您重新登录大厅进行身份验证。"},
    {60038, u8"密码位数不正确。"},
    {60039, u8"请先登录游戏大厅。"},
    {60040, u8"对不起，此房间已关闭，请到别的房间。"},
    {60050, u8"该房间暂时关闭，请换一个房间。"},
    {60078, u8"房间未开放。"},
    {60087, u8"服务器繁忙！"},
    {60101, u8"帐户已被禁用，请与管理员联系。"},
};

// Repeats the codes and texts of the table above and adds others such as 1020, so a shared text
// has to be changed in both.
constexpr CodeText kServerTexts[] = {
    {1000, u8"对象不存在。"},
    {1001, u8"对象已存在。"},
    {1010, u8"请求处理失败。"},
    {1011, u8"无效的参数。"},
    {1020, u8"密码错误。"},
    {10000, u8"不支持的请求。"},
    {60017, u8"该功能暂不支持。"},
    {60019, u8"非常抱歉，系统正在维护中，请稍候再操作。"},
    {60021, u8"密码太简单，容易被盗号，请换一个密码。"},
    {60023, u8"与服务器连接已经断开。"},
    {60027, u8"请求失败，请您重新登录大厅进行身份验证。"},
    {60035, u8"没有许可！"},
    {60038, u8"密码位数不正确。"},
    {60039, u8"请先登录游戏大厅。"},
    {60040, u8"对不起，此房间已关闭，请到别的房间。"},
    {60043, u8"用户名位数不正确。"},
    {60050, u8"该房间暂时关闭，请换一个房间。"},
    {60060, u8"身份证号码无效，请准确输入您本人的身份证号码。"},
    {60061, u8"真实姓名无效，请准确输入您本人的真实姓名。"},
    {60078, u8"房间未开放。"},
    {60087, u8"服务器繁忙！"},
    {60101, u8"帐户已被禁用，请与管理员联系。"},
};

// Writes the text only on a match; the result tells the caller whether it did.
template <std::size_t N> bool Lookup(const CodeText (&table)[N], std::string& text, int code)
{
    for (const CodeText& entry : table) {
        if (entry.code == code) {
            text = Gbk(entry.text);
            return true;
        }
    }
    return false;
}

} // namespace

void GetRequestErrorText(std::string& text, int code)
{
    Lookup(kRequestTexts, text, code);
}

void GetOperationErrorText(std::string& text, int code)
{
    // Any unlisted code gives the failure text, even 10 (REPLY_OK), so success has to be sorted
    // out before the call.
    if (!Lookup(kOperationTexts, text, code))
        text = Gbk(u8"操作失败！");
}

void GetServerErrorText(std::string& text, int code)
{
    Lookup(kServerTexts, text, code);
}
