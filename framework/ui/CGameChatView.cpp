#include "framework/ui/CGameChatView.h"

#include "framework/AppUiLink.h"
#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/ChatLines.h"
#include "framework/Paths.h"
#include "framework/TextUtils.h"
#include "framework/WebAddress.h"
#include "framework/ui/CChatRichEdit.h"
#include "framework/ui/CFaceWnd.h"
#include "framework/ui/CSkinButton.h"
#include "platform/BusyCursor.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "transport/Log.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <cstring>
#include <fstream>
#include <utility>

CGameChatView::CGameChatView(CGameApp* app, QWidget* parent, std::function<std::uint32_t()> clock)
    : CGameFormView(app, parent), m_flood(std::move(clock))
{
    m_display = new CChatRichEdit(this);
    m_display->setObjectName(QStringLiteral("chatDisplay"));
    connect(m_display, &CChatRichEdit::LinkClicked, this, [this](const std::string& text) { OnLinkClick(text); });
}

CGameChatView::~CGameChatView() = default;

void CGameChatView::CreateViewFont() { m_paneFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

void CGameChatView::CreateFaceButton()
{
    if (m_faceButton)
        return;
    m_faceButton = new CSkinButton(QString(), this);
    m_faceButton->setObjectName(QStringLiteral("faceButton"));
    m_faceButton->setGeometry(0, 0, 0, 0);
    m_faceButton->show();
    connect(m_faceButton, &QPushButton::clicked, this, [this] { OnCommand(kFaceButtonId); });
}

void CGameChatView::CreateInputBox()
{
    if (m_input)
        return;
    m_input = new QComboBox(this);
    m_input->setObjectName(QStringLiteral("chatInput"));
    m_input->setEditable(true);
    m_input->setInsertPolicy(QComboBox::NoInsert); // the history grows by what is sent, not by Enter
    m_input->setMaxVisibleItems(12);
    m_input->hide();
    m_input->lineEdit()->installEventFilter(this);
    connect(m_input->lineEdit(), &QLineEdit::returnPressed, this, [this] { OnCommand(kInputId); });
}

void CGameChatView::OnInitialUpdate()
{
    CreateViewFont();
    CreateFaceButton();
    CreateInputBox();
    m_display->setReadOnly(true);
    m_display->SetSizeCeiling(kSizeCeiling);
    m_display->SetDefaultFont();
    m_display->AllowLinks(false);
    m_input->setFont(m_paneFont);
    m_faceButton->setFont(m_paneFont);
    m_input->setFocus();
    SetFaceDir(::GetFaceDir());
    Layout(width(), height());
}

void CGameChatView::OnViewEnter()
{
    m_input->show();
    CGameApp* app = GetApp();
    if (!app)
        return;
    AppendChat(WelcomeLine(*app));
    if (AppUiLink* ui = app->GetUiLink())
        ui->StartNotifyDownload();
}

void CGameChatView::ClearChat() { m_display->clear(); }

void CGameChatView::AppendChat(const std::string& markup)
{
    if (!markup.empty())
        m_display->AppendMarkup(markup);
}

void CGameChatView::SetInputText(const std::string& text)
{
    if (m_input)
        m_input->setEditText(FromGbk(text));
}

void CGameChatView::OnLinkClick(const std::string& text)
{
    CGameApp* app = GetApp();
    if (!app)
        return;
    int sign = 0;
    std::string address = m_display->FindLink(text, sign);
    if (address.empty()) {
        address = text; // a detected address is its own target
        sign = 0;
    }
    address = TrimAddress(address);
    // The address detector also marks "www." names; they are web pages too.
    if (address.size() > 4 && (address.compare(0, 4, "www.") == 0 || address.compare(0, 4, "WWW.") == 0))
        address = "http://" + address;
    // Chat lines come from other players and the network: only web pages go to the browser.
    if (!IsWebAddress(address)) {
        LogPrintf("chat link refused: not a web address (%zu bytes)", address.size());
        return;
    }
    BusyCursorScope busy;
    app->OpenUrlInBrowser(address, sign);
}

void CGameChatView::OnCommand(int id)
{
    if (id == kInputId) {
        SendChat();
        return;
    }
    if (id != kFaceButtonId || !m_faceButton)
        return;
    if (!m_picker) {
        BusyCursorScope busy;
        m_picker = new CFaceWnd(this, m_faceDir, this);
    }
    m_picker->ShowAt(*m_faceButton);
}

std::string CGameChatView::TypedText() const
{
    return m_input ? ChatInputText(m_input->currentText().toStdString()) : std::string();
}

void CGameChatView::TextSent(const std::string& text)
{
    // The first item added becomes the current one and fills the box, so the box is emptied after it.
    m_input->addItem(FromGbk(text));
    m_input->setEditText(QString());
    m_flood.Sent();
}

void CGameChatView::SendChat()
{
    const std::string text = TypedText();
    CGameApp* app = GetApp();
    if (text.empty() || !app || !m_flood.MaySend())
        return;
    if (CGameConnection* connection = app->GetConnection())
        connection->SendChatToAll(text);
    TextSent(text);
}

void CGameChatView::SendChatEcho()
{
    const std::string text = TypedText();
    CGameApp* app = GetApp();
    if (text.empty() || !app || !m_flood.MaySend())
        return;
    if (CGameConnection* connection = app->GetConnection())
        connection->SendChatToOthers(text);
    AppendChat(OwnChatEchoLine(text));
    TextSent(text);
}

void CGameChatView::SendFace(int number)
{
    CGameApp* app = GetApp();
    if (!app || !m_flood.MaySend())
        return;
    if (CGameConnection* connection = app->GetConnection())
        connection->SendChatToOthers(FaceText(number));
    AppendChat(FaceEchoLine(number));
    m_flood.Sent();
}

void CGameChatView::AppendLinkText(const std::string& text)
{
    SetMaxFontSize(kLinkSizeCeiling);
    EnableLinks(1);
    AppendChat(text);
    EnableLinks(0);
    SetMaxFontSize(kSizeCeiling);
}

void CGameChatView::SetMaxFontSize(int twips) { m_display->SetSizeCeiling(twips); }

void CGameChatView::EnableLinks(int on)
{
    m_display->AllowLinks(on != 0);
    m_display->EnableAutoUrl(on != 0);
}

void CGameChatView::SetFaceButtonBitmap(int iconId)
{
    if (m_faceButton)
        m_faceButton->SetButtonIconIds(iconId, 0);
}

void CGameChatView::SetFaceDir(const std::string& folder)
{
    m_faceDir = folder;
    m_display->SetFaceDir(folder);
    if (m_picker) {
        delete m_picker;
        m_picker = nullptr;
    }
}

void CGameChatView::LoadPhrases(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (m_input && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = GbkCut(line, 1023);
        m_input->addItem(FromGbk(TrimSpaces(line)));
    }
}

void CGameChatView::ShowFaceButton(int on)
{
    m_faceButtonShown = on ? 1 : 0;
    Layout(width(), height());
}

int CGameChatView::OnSize(int type, int cx, int cy)
{
    const int changed = CGameFormView::OnSize(type, cx, cy);
    Layout(cx, cy);
    return changed;
}

void CGameChatView::Layout(int w, int h)
{
    if (w <= 0 || h <= 0 || !m_display || !m_input || !m_faceButton)
        return;
    int r = m_input->sizeHint().height();
    if (r <= 0)
        r = kDefaultRowHeight;
    m_display->setGeometry(0, 0, w, h - r);
    if (m_faceButtonShown) {
        m_input->setGeometry(0, h - r, w - r, r);
        m_faceButton->setGeometry(w - r, h - r, r, r);
    } else {
        m_input->setGeometry(0, h - r, w, r);
        m_faceButton->setGeometry(w, h, 0, 0);
    }
}

void CGameChatView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(kBackground & 0xFF, (kBackground >> 8) & 0xFF, (kBackground >> 16) & 0xFF));
}

bool CGameChatView::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in the input box is the face button's command, as the pane's Cancel command.
    if (m_input && watched == m_input->lineEdit() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        OnCommand(kFaceButtonId);
        return true;
    }
    return CGameFormView::eventFilter(watched, event);
}

void CGameChatView::AppendThroughApp(const std::string& line)
{
    if (CGameApp* app = GetApp(); app && !line.empty())
        app->AppendChatText(line);
}

#define QNBE_CHAT_HOOK(hook, line)                                                                                     \
    void CGameChatView::hook(const void* body, std::size_t length)                                                     \
    {                                                                                                                  \
        if (const CGameApp* app = GetApp())                                                                            \
            AppendChat(line(*app, body, length));                                                                      \
    }
QNBE_CHAT_HOOK(OnUserChat, UserChatLine)
QNBE_CHAT_HOOK(OnChatRecord, ChatRecordLine)
QNBE_CHAT_HOOK(OnSafeBoxNotice, SafeBoxLines)
QNBE_CHAT_HOOK(OnRechargeNotice, RechargeLine)
QNBE_CHAT_HOOK(OnGameScoreNotice, GameScoreLine)
QNBE_CHAT_HOOK(OnPlayerCalled, PlayerCalledLine)
QNBE_CHAT_HOOK(OnScoreAmulet, ScoreAmuletLines)
QNBE_CHAT_HOOK(OnNewClothes, NewClothesLine)
QNBE_CHAT_HOOK(OnMembershipNotice, MembershipLine)
#undef QNBE_CHAT_HOOK

void CGameChatView::OnWatcherEnter(const PlayerSlot& slot)
{
    if (const CGameApp* app = GetApp())
        AppendChat(WatcherEnterLine(*app, slot.userId));
}

void CGameChatView::OnWatcherLeave(const void* body, std::size_t length)
{
    const CGameApp* app = GetApp();
    if (app && body && length >= 4) {
        std::int32_t userId = 0;
        std::memcpy(&userId, body, 4);
        AppendChat(WatcherLeaveLine(*app, userId));
    }
}

void CGameChatView::OnUserEnterTable(const PlayerSlot& slot)
{
    if (const CGameApp* app = GetApp())
        AppendChat(UserEnterTableLine(*app, slot));
}

void CGameChatView::OnUserLeaveTable(const PlayerSlot& slot)
{
    if (const CGameApp* app = GetApp())
        AppendChat(UserLeaveTableLine(*app, slot));
}

void CGameChatView::OnRandomTable(const void* /*body*/, std::size_t /*length*/)
{
    if (const CGameApp* app = GetApp())
        AppendChat(RandomTableLine(*app));
}

void CGameChatView::OnTableChanged(const void* /*body*/, std::size_t /*length*/)
{
    if (const CGameApp* app = GetApp())
        AppendChat(TableChangedLine(*app));
}

void CGameChatView::OnLotteryInfo(const void* body, std::size_t length)
{
    if (const CGameApp* app = GetApp())
        AppendThroughApp(LotteryInfoLine(*app, body, length));
}

void CGameChatView::OnLotteryInfo2(const void* body, std::size_t length)
{
    if (const CGameApp* app = GetApp())
        AppendThroughApp(LotteryInfo2Line(*app, body, length));
}

void CGameChatView::OnLotteryResult(const void* body, std::size_t length)
{
    AppendThroughApp(LotteryResultLine(body, length));
}

void CGameChatView::OnLotteryBroadcast(const void* body, std::size_t length)
{
    AppendThroughApp(LotteryBroadcastLine(body, length));
}

void CGameChatView::OnSystemNotice(const void* body, std::size_t length)
{
    AppendThroughApp(SystemNoticeLine(body, length));
}
