// The chat pane: the chat display on top, below it the input box (typed text with a drop-down of the texts sent)
// and, at its right end, the face button that opens the face picker. Enter sends the typed text to the table,
// Escape opens the picker as the face button does. A flood rule keeps sends (texts and faces alike) two seconds
// apart; a send held back by it leaves the text in the box.
//
// The pane turns every notification of the server that concerns the table into one chat line (the texts are in
// framework/ChatLines.h). Players' mark-up shows in their lines, at most 300 twips large and never as a link:
// only AppendLinkText (the platform's downloaded notice) can show links and larger text. A clicked link opens in
// the browser, and only when it is an absolute http or https address. Texts are GBK at this interface.
#pragma once

#include "framework/ChatFloodRule.h"
#include "framework/ChatViewHooks.h"
#include "framework/RoomRecords.h"
#include "framework/ui/CGameFormView.h"

#include <QFont>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class CChatRichEdit;
class CFaceWnd;
class CSkinButton;
class QComboBox;

class CGameChatView : public CGameFormView, public ChatViewHooks
{
    Q_OBJECT

public:
    static constexpr int kDisplayId = 1005;
    static constexpr int kInputId = 1;
    static constexpr int kFaceButtonId = 2;
    static constexpr int kSizeCeiling = 300;
    static constexpr int kLinkSizeCeiling = 3000;
    static constexpr int kDefaultRowHeight = 20;
    static constexpr std::uint32_t kBackground = 16777200;

    // The pane of `app`; `clock` is the flood rule's millisecond tick (the platform's when empty).
    explicit CGameChatView(CGameApp* app, QWidget* parent = nullptr, std::function<std::uint32_t()> clock = {});
    ~CGameChatView() override;

    // Makes the input row and sets up the display (read-only, 300 twips, no links, the face folder).
    virtual void OnInitialUpdate();
    // Entering the table: shows the input box, writes the welcome line and starts the notice download.
    virtual void OnViewEnter();
    // Empties the display (its link table stays).
    void ClearChat();
    // Appends one mark-up text to the display.
    void AppendChat(const std::string& markup);
    // Puts a text into the input box.
    void SetInputText(const std::string& text);
    // A link text of the display was clicked: opens its target (or the text itself) in the browser.
    void OnLinkClick(const std::string& text);
    // Command 1 sends the typed text, command 2 opens the face picker.
    void OnCommand(int id);

    // Sends the typed text to the others with a local echo, to all, and a face.
    virtual void SendChatEcho();
    virtual void SendChat();
    virtual void SendFace(int number);
    // Appends a text that may show links and text up to 3000 twips (the downloaded notice).
    virtual void AppendLinkText(const std::string& text);

    // Hooks of the notifications (ChatViewHooks, called by the router): each appends its line (see ChatLines.h).
    void OnWatcherEnter(const PlayerSlot& slot) override;
    void OnWatcherLeave(const void* body, std::size_t length) override;
    void OnUserChat(const void* body, std::size_t length) override;
    void OnChatRecord(const void* body, std::size_t length) override;
    void OnSafeBoxNotice(const void* body, std::size_t length) override;
    void OnRechargeNotice(const void* body, std::size_t length) override;
    void OnGameScoreNotice(const void* body, std::size_t length) override;
    void OnTableChanged(const void* body, std::size_t length) override;
    void OnPlayerCalled(const void* body, std::size_t length) override;
    void OnUserEnterTable(const PlayerSlot& slot) override;
    void OnUserLeaveTable(const PlayerSlot& slot) override;
    void OnRandomTable(const void* body, std::size_t length) override;
    void OnScoreAmulet(const void* body, std::size_t length) override;
    void OnNamesChanged(const void* /*body*/, std::size_t /*length*/) override {}
    void OnNewClothes(const void* body, std::size_t length) override;
    void OnMembershipNotice(const void* body, std::size_t length) override;
    // The lottery and system lines go through the application to the frame's chat pane.
    void OnLotteryInfo(const void* body, std::size_t length) override;
    void OnLotteryInfo2(const void* body, std::size_t length) override;
    void OnLotteryResult(const void* body, std::size_t length) override;
    void OnLotteryBroadcast(const void* body, std::size_t length) override;
    void OnSystemNotice(const void* body, std::size_t length) override;

    virtual void SetMaxFontSize(int twips);
    // The face button's icon (a compiled-in icon id), without a separate resting icon.
    virtual void SetFaceButtonBitmap(int iconId);
    // The face folder of the picker and of the display (ending in "/").
    virtual void SetFaceDir(const std::string& folder);
    // Adds each line of a text file, trimmed, to the input box's drop-down list.
    virtual void LoadPhrases(const std::string& path);
    virtual void EnableLinks(int on);
    virtual void ShowFaceButton(int on);
    virtual void CreateViewFont();
    virtual void CreateInputBox();
    virtual void CreateFaceButton();

    CChatRichEdit* GetDisplay() const { return m_display; }
    QComboBox* GetInputBox() const { return m_input; }
    CSkinButton* GetFaceButton() const { return m_faceButton; }
    // The picker, null before its first use.
    CFaceWnd* GetFacePicker() const { return m_picker; }
    const std::string& GetFaceDir() const { return m_faceDir; }
    const ChatFloodRule& GetFloodRule() const { return m_flood; }

protected:
    int OnSize(int type, int cx, int cy) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The typed text as it is sent; empty when there is nothing to send.
    std::string TypedText() const;
    // After a text went out: the box empties, the history grows, the time is kept.
    void TextSent(const std::string& text);
    void Layout(int w, int h);
    // Appends a line through the application (to the frame's chat pane).
    void AppendThroughApp(const std::string& line);

    ChatFloodRule m_flood;
    int m_faceButtonShown = 1;
    CChatRichEdit* m_display = nullptr;
    QComboBox* m_input = nullptr;
    CSkinButton* m_faceButton = nullptr;
    CFaceWnd* m_picker = nullptr;
    QFont m_paneFont;
    std::string m_faceDir;
};
