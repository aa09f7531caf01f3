/*
 * Shows a borderless wait window that takes neither focus nor input, with a text, a skinned
 * background and a moving bar. Showing and hiding may be requested from another thread; such
 * requests are posted as events and carried out on the thread the window belongs to. The bar
 * follows the window's show and hide events, so callers do not start or stop it. A text with a
 * positive number of seconds also starts a one-shot timer that hides the window.
 */
#include "framework/ui/CWaitDlg.h"

#include "framework/TextUtils.h"
#include "framework/ui/CWaitBar.h"
#include "framework/ui/DialogUnits.h"
#include "platform/IniFile.h"
#include "platform/qt/QtText.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

constexpr int kBarPeriodMs = 200;
// When set, the seconds of a text are taken as milliseconds: 3 hides the window after 3 ms instead
// of 3000.
std::atomic<bool> g_fastAutoHide{false};

// A text for the window, posted from another thread.
class WaitTextEvent : public QEvent
{
public:
    static QEvent::Type Kind()
    {
        // The static registers the type once, so the posting thread and the receiving event
        // handler compare the same number.
        static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
        return kind;
    }
    WaitTextEvent(std::string text, int seconds, bool show)
        : QEvent(Kind()), m_text(std::move(text)), m_seconds(seconds), m_show(show)
    {
    }
    std::string m_text;
    int m_seconds;
    bool m_show;
};

bool OnOwnThread(const QObject* object) { return QThread::currentThread() == object->thread(); }

// The folder of a path, with its last "/".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A picture name of the skin.ini names a file inside the skin's folder: not absolute and never climbing out.
bool IsNameInsideFolder(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        // Both kinds of slash separate parts, and only a whole part equal to ".." is refused:
        // "a/../b" fails, "a..b" passes. The min turns "no more separators" into the end of the
        // name, so the last part is checked too.
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

CWaitDlg::CWaitDlg()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
      m_text(new QLabel(this)), m_bar(new CWaitBar(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFont(TemplateFont());
    setFixedSize(DluX(207), DluY(45));
    m_text->setGeometry(DluRect(17, 12, 174, 18));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setAttribute(Qt::WA_TranslucentBackground); // drawn over the background, as a transparent static
    m_bar->setGeometry(DluRect(5, 32, 197, 9));
    m_autoHide.setSingleShot(true);
    connect(&m_autoHide, &QTimer::timeout, this, [this] { OnTimer(TIMER_AUTOHIDE); });
}

CWaitDlg::~CWaitDlg()
{
    m_autoHide.stop();
    m_timerId = 0;
}

void CWaitDlg::SetFastAutoHideForTests(bool fast) { g_fastAutoHide.store(fast); }

void CWaitDlg::OnInitDialog(const std::string& skinIniPath)
{
    // Without a primary screen the window keeps its position, and the skin is still loaded.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    OnSkinReload(skinIniPath);
}

void CWaitDlg::ShowText(const std::string& text, int seconds)
{
    update();
    m_text->setText(FromGbk(text));
    show();
    raise();
    if (seconds > 0) {
        // Setting the running timer again starts it anew.
        m_autoHide.start(g_fastAutoHide.load() ? seconds : seconds * 1000);
        m_timerId = TIMER_AUTOHIDE;
    }
}

void CWaitDlg::OnTimer(int id)
{
    if (id != TIMER_AUTOHIDE || m_timerId == 0)
        return;
    hide();
    m_autoHide.stop();
    m_timerId = 0;
}

void CWaitDlg::OnSkinReload(const std::string& skinIniPath)
{
    m_skinIniPath = skinIniPath;
    QImage picture;
    std::uint32_t foreground = kDefaultBarForeground;
    std::uint32_t background = kDefaultBarBackground;
    // An empty path leaves the default colours and no picture, which also removes the look of an
    // earlier skin.
    if (!skinIniPath.empty()) {
        const std::string name = GetPrivateProfileString("BitmapResource", "CommDlgBK", "", skinIniPath);
        // A refused name, like a file that fails to load, leaves the picture null, and paintEvent
        // then fills with the palette's button colour.
        if (IsNameInsideFolder(name))
            picture.load(QString::fromStdString(FolderOf(skinIniPath) + name));
        foreground = ParseRgb(GetPrivateProfileString("CommColors", "WaitBarfg", "", skinIniPath), foreground);
        background = ParseRgb(GetPrivateProfileString("CommColors", "WaitBarbg", "", skinIniPath), background);
    }
    SetBackground(picture);
    m_bar->SetColors(foreground, background);
    update();
}

void CWaitDlg::SetBackground(const QImage& picture)
{
    m_background = picture;
    update();
}

void CWaitDlg::ShowWaitText(const std::string& text, int seconds)
{
    // Widgets may be touched only on their own thread. The event carries its own copy of the text,
    // so the caller's string need not outlive the call, and Qt deletes the event after delivery.
    if (OnOwnThread(this))
        ShowText(text, seconds);
    else
        QCoreApplication::postEvent(this, new WaitTextEvent(text, seconds, true));
}

void CWaitDlg::HideWaitText()
{
    if (OnOwnThread(this))
        hide();
    else
        QCoreApplication::postEvent(this, new WaitTextEvent(std::string(), 0, false));
}

void CWaitDlg::PaintBeforeBlocking()
{
    if (!OnOwnThread(this) || !isVisible())
        return;
    // Painted at once, because an update would wait for an event loop that is about to be held up.
    repaint();
}

bool CWaitDlg::event(QEvent* event)
{
    if (event->type() == WaitTextEvent::Kind()) {
        // The cast relies on the type check above: the registered number belongs to WaitTextEvent.
        const auto* text = static_cast<WaitTextEvent*>(event);
        if (text->m_show)
            ShowText(text->m_text, text->m_seconds);
        else
            hide();
        return true;
    }
    return QWidget::event(event);
}

void CWaitDlg::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (!m_background.isNull() && m_background.width() > 0) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is stretched to the window's size without keeping its proportions.
        painter.drawImage(rect(), m_background);
    } else {
        painter.fillRect(rect(), palette().button());
    }
    // A thin outline, so the borderless box stands apart from what lies behind it.
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline is drawn one pixel past the rectangle's width and height, so without the
    // reduction its right and bottom edges would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CWaitDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Changing the text of a window already visible sends no new show event, so the bar keeps its
    // rhythm.
    m_bar->Start(kBarPeriodMs);
}

void CWaitDlg::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_bar->Stop();
}
