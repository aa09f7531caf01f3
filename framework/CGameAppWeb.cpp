// The application's web pages and activity addresses.
#include "BuildKeys.h"
#include "framework/AllowedSites.h"
#include "framework/AppUiLink.h"
#include "framework/BrowserOpener.h"
#include "framework/CGameApp.h"
#include "framework/CLobbyInterface.h"
#include "framework/Paths.h"
#include "framework/TextUtils.h"
#include "framework/WaitText.h"
#include "framework/WebAddress.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

namespace {

// The position in this array is the activity index: InitActivityKeys stores the names in this
// order and GetActivityUrl accepts exactly the positions 0 to 6. Reordering the names would pair
// them with other pages.
constexpr const char* kActivityKeyNames[7] = {"atv_signin",   "atv_low",     "atv_recharge", "atv_exchange",
                                              "atv_quest",    "atv_lottery", "atv_rankmatch"};
// Index 2 is atv_recharge, the one page whose address carries a signature of its own.
constexpr int kRechargeActivity = 2;

}  // namespace

void CGameApp::OpenUrlInBrowser(const std::string& address, int signFlag)
{
    BusyCursorScope busy;
    std::string text = Gbk(u8"正在打开");
    // Only the text on screen is cut to 32; the request below gets the full address.
    text += GbkCut(address, 32);
    text += "...";
    ShowWaitTextFor(text, 15);
    auto request = std::make_unique<BrowserRequest>();
    if (m_ui)
        request->window = m_ui->GetMainWindowNotify();
    // The sign is fetched here, before the browser thread starts, so a slow lobby delays this call
    // and not that thread.
    request->address = AppendSignedQuery(address, signFlag);
    StartBrowserThread(std::move(request));
}

std::string CGameApp::AppendSignedQuery(const std::string& address, int signFlag)
{
    if (signFlag == 0)
        return address;
    // The sign is the user's credential with the platform: it goes only to the platform's own sites.
    const std::string host = WebAddressHost(TrimAddress(address));
    std::vector<std::string> sites;
    // An address without a host, an unreadable site list and a host outside the list all end
    // alike: the address comes back without uid and sign, and the page can still be opened.
    if (host.empty() || !LoadAllowedSites(GetAdvertDomainFile(), sites) || !IsAllowedSite(host, sites))
        return address;
    std::string sign;
    // When m_lobbySign is set it replaces the lobby request altogether.
    if (m_lobbySign)
        sign = m_lobbySign();
    else
        m_lobby->RequestLobbySign(sign); // empty when the lobby gave none in time

    // The sign is percent-encoded because a raw & or = in it would split the query.
    return AppendUrlQuery(address, "uid=" + std::to_string(GetUserId()) + "&sign=" + PercentEncode(sign));
}

void CGameApp::InitActivityKeys()
{
    // The loop runs over keys, so that array must not grow beyond the seven names.
    for (std::size_t i = 0; i < m_activity.keys.size(); ++i)
        m_activity.keys[i] = {std::string(), kActivityKeyNames[i]};
}

std::string CGameApp::GetActivityUrl(int index, int* width, int* height)
{
    // A refused index returns before width and height are written, so the caller's values stay as
    // they were.
    if (index < 0 || index > 6)
        return {};
    ActivityInfo info;
    // find, unlike operator[], adds no entry for an unknown page; such a page goes on with a
    // default ActivityInfo.
    if (const auto found = m_activity.pages.find(index); found != m_activity.pages.end())
        info = found->second;
    if (width)
        *width = info.width;
    if (height)
        *height = info.height;
    std::string address = info.address;
    const std::string hall = std::to_string(m_room.hallId);
    const std::string game = std::to_string(GetGameId());
    if (index == kRechargeActivity) {
        // The time is read once because the hashed text and the unix_time parameter must carry the
        // same second.
        const std::string now = std::to_string(UnixTimeNow());
        // Labels and values are joined without separators, e.g. hall 3 and game 12 begin
        // "hall_id3game_id12game_code". The key is only hashed in and never put into the address.
        const std::string signature = "hall_id" + hall + "game_id" + game + "game_code" + m_gameCode + "user_id" +
                                      std::to_string(GetUserId()) + "unix_time" + now +
                                      buildkeys::kActivitySignKey;
        address += "&v_sign=" + Md5Hex(signature);
        address += "&unix_time=" + now;
    }
    address = AppendSignedQuery(address, 1);
    address += "&game_id=" + game;
    address += "&game_code=" + m_gameCode;
    address += "&hall_id=" + hall;
    return address;
}

std::string CGameApp::GetMoreSkinsUrl() const
{
    return std::string(buildkeys::kWebSite) + "skin/" + m_gameCode + "/";
}

namespace {

std::string AdvertUrl(const CGameApp& app, const char* key, const char* kind)
{
    std::string address = GetPrivateProfileString("ADVERT", key, "", GetGameIniPath(app.GetGameCode()));
    // Trimming first makes a setting of blanks count as missing, so the default address is used.
    TrimSpaces(address);
    if (!address.empty())
        return address;
    const RoomInfo& room = app.Room();
    // For the kind "banner" and game 12 the path after the room's base is
    // /advert/banner/12/xy.htm.
    return FieldText(room.advertWebBase, sizeof room.advertWebBase) + "/advert/" + kind + "/" +
           std::to_string(app.GetGameId()) + "/xy.htm";
}

}  // namespace

std::string CGameApp::GetWindowAdvertUrl() const { return AdvertUrl(*this, "WWW3", "window"); }

std::string CGameApp::GetBannerAdvertUrl() const { return AdvertUrl(*this, "WWW1", "banner"); }
