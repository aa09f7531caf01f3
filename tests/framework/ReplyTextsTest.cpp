// The three lists of reply-code texts, byte for byte in GBK, and what each does for a code it does not list.
#include "framework/ReplyTexts.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

using TextList = void (*)(std::string&, int);

// Each row gives the function to call, a code and the text it must produce. The lists overlap but
// cannot replace one another: 60017 has a text for the safe box and the silver reward but none for
// a request, and 210008 has one for a request but none for the silver reward. That is why one code
// can appear in several rows.
TEST(ReplyTexts, EveryCodeOfEveryList)
{
    const struct {
        // Used just in the failure trace; the function pointer beside it decides which list is
        // asked.
        const char* list;
        // The functions return nothing, so a code without a text can be noticed only by the string
        // staying unchanged.
        TextList fn;
        // Unlisted codes have rows as well. Code 10 leaves the text alone in the request and
        // silver reward lists, while the safe box list answers it with its general failure text.
        int code;
        // Held as UTF-8 and converted by Gbk at the comparison, so the expected bytes do not
        // depend on the compiler's narrow character set.
        const char8_t* text; // null: the text stays as it was
    } cases[] = {
        {"request", GetRequestErrorText, 1000, u8"对象不存在。"},
        {"request", GetRequestErrorText, 1001, u8"对象已存在。"},
        {"request", GetRequestErrorText, 1010, u8"请求处理失败。"},
        {"request", GetRequestErrorText, 10000, u8"不支持的请求。"},
        {"request", GetRequestErrorText, 210008, u8"用户认证失败。"},
        {"request", GetRequestErrorText, 210010, u8"游戏还没有准备好,请稍候再旁观。"},
        {"request", GetRequestErrorText, 210020, u8"没有空余的旁观位置。"},
        {"request", GetRequestErrorText, 210060, u8"进入游戏失败，请重新开始。"},
        {"request", GetRequestErrorText, 210070, u8"进入游戏失败，请重新开始。"},
        {"request", GetRequestErrorText, 210078, u8"进入游戏失败，请重新开始。"},
        {"request", GetRequestErrorText, 10, nullptr},
        {"request", GetRequestErrorText, 1011, nullptr},
        {"request", GetRequestErrorText, 60017, nullptr},
        {"safe box", GetOperationErrorText, 60017, u8"该功能暂不支持。"},
        {"safe box", GetOperationErrorText, 60019, u8"非常抱歉，系统正在维护中，请稍候再操作。"},
        {"safe box", GetOperationErrorText, 60023, u8"与服务器连接已经断开。"},
        {"safe box", GetOperationErrorText, 60027, u8"请求失败，请您重新登录大厅进行身份验证。"},
        {"safe box", GetOperationErrorText, 60038, u8"密码位数不正确。"},
        {"safe box", GetOperationErrorText, 60039, u8"请先登录游戏大厅。"},
        {"safe box", GetOperationErrorText, 60040, u8"对不起，此房间已关闭，请到别的房间。"},
        {"safe box", GetOperationErrorText, 60050, u8"该房间暂时关闭，请换一个房间。"},
        {"safe box", GetOperationErrorText, 60078, u8"房间未开放。"},
        {"safe box", GetOperationErrorText, 60087, u8"服务器繁忙！"},
        {"safe box", GetOperationErrorText, 60101, u8"帐户已被禁用，请与管理员联系。"},
        {"safe box", GetOperationErrorText, 10, u8"操作失败！"},
        {"safe box", GetOperationErrorText, 1000, u8"操作失败！"},
        {"silver reward", GetServerErrorText, 1000, u8"对象不存在。"},
        {"silver reward", GetServerErrorText, 1001, u8"对象已存在。"},
        {"silver reward", GetServerErrorText, 1010, u8"请求处理失败。"},
        {"silver reward", GetServerErrorText, 1011, u8"无效的参数。"},
        {"silver reward", GetServerErrorText, 1020, u8"密码错误。"},
        {"silver reward", GetServerErrorText, 10000, u8"不支持的请求。"},
        {"silver reward", GetServerErrorText, 60017, u8"该功能暂不支持。"},
        {"silver reward", GetServerErrorText, 60019, u8"非常抱歉，系统正在维护中，请稍候再操作。"},
        {"silver reward", GetServerErrorText, 60021, u8"密码太简单，容易被盗号，请换一个密码。"},
        {"silver reward", GetServerErrorText, 60023, u8"与服务器连接已经断开。"},
        {"silver reward", GetServerErrorText, 60027, u8"请求失败，请您重新登录大厅进行身份验证。"},
        {"silver reward", GetServerErrorText, 60035, u8"没有许可！"},
        {"silver reward", GetServerErrorText, 60038, u8"密码位数不正确。"},
        {"silver reward", GetServerErrorText, 60039, u8"请先登录游戏大厅。"},
        {"silver reward", GetServerErrorText, 60040, u8"对不起，此房间已关闭，请到别的房间。"},
        {"silver reward", GetServerErrorText, 60043, u8"用户名位数不正确。"},
        {"silver reward", GetServerErrorText, 60050, u8"该房间暂时关闭，请换一个房间。"},
        {"silver reward", GetServerErrorText, 60060, u8"身份证号码无效，请准确输入您本人的身份证号码。"},
        {"silver reward", GetServerErrorText, 60061, u8"真实姓名无效，请准确输入您本人的真实姓名。"},
        {"silver reward", GetServerErrorText, 60078, u8"房间未开放。"},
        {"silver reward", GetServerErrorText, 60087, u8"服务器繁忙！"},
        {"silver reward", GetServerErrorText, 60101, u8"帐户已被禁用，请与管理员联系。"},
        {"silver reward", GetServerErrorText, 10, nullptr},
        {"silver reward", GetServerErrorText, 210008, nullptr},
    };
    for (const auto& c : cases) {
        // The code alone would not identify a failing row, since 1000 for example is tried with
        // all three lists.
        SCOPED_TRACE(std::string(c.list) + " " + std::to_string(c.code));
        // A marker instead of an empty string: a function that cleared the text for an unknown
        // code would otherwise look the same as one that left it alone.
        std::string text = "before";
        c.fn(text, c.code);
        // The whole string is compared, so a listed text must replace the marker and not be
        // appended to it.
        EXPECT_EQ(text, c.text ? Gbk(c.text) : "before");
    }
    // The comma of 210010 is the ASCII one, as the system writes it.
    std::string text;
    GetRequestErrorText(text, 210010);
    // Both bytes of a GBK double-byte character are 0x40 or higher, so a byte 0x2C cannot be half
    // of one. Finding it proves that the comma is the ASCII one.
    EXPECT_NE(text.find(','), std::string::npos);
}

} // namespace
