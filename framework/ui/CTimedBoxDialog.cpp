/*
 * Lays out and runs a fixed-size countdown box, leaving the answer itself to the derived class's
 * OnOK and OnCancel. The constructor puts the controls at their template positions; OnInitDialog
 * then applies the caller's fields, starts the timer and grows the layout, so the fields must be
 * set before it. Buttons, keys, the close box and the expired countdown all end in those two
 * handlers. The tick does not stop the timer at zero: that is left to the handlers, through
 * KillCountdown.
 */
#include "framework/ui/CTimedBoxDialog.h"

#include "framework/CGameApp.h"
#include "framework/ui/SoundUtils.h"
#include "framework/ui/DialogUnits.h"
#include "platform/Dialogs.h"
#include "platform/qt/QtText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <atomic>

namespace {

constexpr int kOpenSound = 29014;
constexpr int kTemplateHeight = 68;
std::atomic<int> g_periodMs{1000};

// The message-box style's icon; none for a style outside the table.
QStyle::StandardPixmap IconOfStyle(unsigned style, bool& hasIcon)
{
    hasIcon = true;
    // The whole style value is compared, not single bits: MB_ICONHAND | MB_OKCANCEL matches no
    // case and gets no icon.
    switch (style) {
    case 0:
    case MB_OKCANCEL | MB_ICONASTERISK:
        return QStyle::SP_MessageBoxInformation;
    case MB_ICONHAND:
        return QStyle::SP_MessageBoxCritical;
    case MB_ICONEXCLAMATION:
        return QStyle::SP_MessageBoxWarning;
    case MB_OKCANCEL | MB_ICONQUESTION:
        return QStyle::SP_MessageBoxQuestion;
    default:
        hasIcon = false;
        return QStyle::SP_MessageBoxInformation;
    }
}

bool StyleDisablesCancel(unsigned style)
{
    // Also an exact match, so a style outside these three leaves Cancel enabled. Style 0 is the
    // field's default, so a box given no style has Cancel disabled.
    return style == 0 || style == MB_ICONHAND || style == MB_ICONEXCLAMATION;
}

// GBK text with its "\r\n" line breaks as a label shows them.
QString LabelText(const std::string& text) { return FromGbk(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

void Move(QWidget* widget, int dx, int dy) { widget->move(widget->x() + dx, widget->y() + dy); }

}  // namespace

CTimedBoxDialog::CTimedBoxDialog(QWidget* owner)
    : QDialog(owner), m_textStatic(new QLabel(this)), m_countdown(new QLabel(QStringLiteral("10"), this)),
      m_icon(new QLabel(this)), m_ok(new QPushButton(QStringLiteral("确定"), this)),
      m_cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setWindowTitle(QStringLiteral("游戏"));
    setFont(TemplateFont());
    // The template is 63 units high, but its buttons reach down to 64: the box is 68 units high, so the
    // buttons keep a margin below them as they have above.
    setFixedSize(DluX(179), DluY(kTemplateHeight));
    m_textStatic->setGeometry(DluRect(39, 11, 130, 31));
    m_textStatic->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_textStatic->setWordWrap(true);
    m_textStatic->setObjectName(QStringLiteral("text"));
    m_countdown->setGeometry(DluRect(150, 50, 17, 8));
    m_countdown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_countdown->setObjectName(QStringLiteral("countdown"));
    // The icon static takes the size of its 32-pixel icon.
    m_icon->setGeometry(DluX(7), DluY(8), 32, 32);
    m_icon->setObjectName(QStringLiteral("icon"));
    m_ok->setGeometry(DluRect(39, 46, 50, 18));
    m_cancel->setGeometry(DluRect(95, 46, 50, 18));
    // Keeps QDialog from treating either button as an automatic default for Enter; the event
    // filter sends Enter to OnOK instead.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(TIMER_COUNTDOWN); });
    // The buttons need the filter as well, because the focused widget gets the key first: a
    // focused Cancel would take Space as its own click.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_cancel)})
        w->installEventFilter(this);
}

// A negative period restores the default too. The value is read when a box starts its countdown,
// so a box already running keeps its period.
void CTimedBoxDialog::SetCountdownPeriodForTests(int ms) { g_periodMs.store(ms > 0 ? ms : 1000); }

bool CTimedBoxDialog::IsCancelEnabled() const { return m_cancel->isEnabled(); }

void CTimedBoxDialog::OnInitDialog()
{
    const CGameApp* app = GetGameApp();
    if (app && !app->GetWindowTitle().empty())
        setWindowTitle(FromGbk(app->GetWindowTitle()));

    bool hasIcon = false;
    const QStyle::StandardPixmap icon = IconOfStyle(m_style, hasIcon);
    if (hasIcon)
        m_icon->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(32, 32));
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    // This must come before DisableCancel, since setting the whole flag set later would bring the
    // close button back. It also has to precede showing the box, because changing the flags hides
    // a visible widget.
    setWindowFlags(flags);
    if (StyleDisablesCancel(m_style))
        DisableCancel();

    m_textStatic->setText(LabelText(m_text));
    // Red is the lowest byte: 0x0080FF gives red 255, green 128 and blue 0. With 0 the palette's
    // own text colour stays.
    if (m_textColor != 0) {
        QPalette palette = m_textStatic->palette();
        palette.setColor(QPalette::WindowText, QColor(static_cast<int>(m_textColor & 0xFF),
                                                      static_cast<int>((m_textColor >> 8) & 0xFF),
                                                      static_cast<int>((m_textColor >> 16) & 0xFF)));
        m_textStatic->setPalette(palette);
    }
    if (!m_okCaption.empty())
        m_ok->setText(FromGbk(m_okCaption));
    if (!m_cancelCaption.empty())
        m_cancel->setText(FromGbk(m_cancelCaption));

    m_timer.start(g_periodMs.load());
    m_timerId = TIMER_COUNTDOWN;
    m_countdown->setText(QString::number(m_seconds));

    // The order matters: FitTextHeight measures the text set above and may fill in the extra
    // height that ApplyExtraHeight uses, and the single button is centred on the final width.
    FitTextHeight();
    ApplyExtraHeight();
    ApplyExtraWidth();
    LayoutSingleButton();
    if (m_focusOk)
        m_ok->setFocus();
    PlaySoundRes(kOpenSound);
}

void CTimedBoxDialog::KillCountdown()
{
    m_timer.stop();
    // The zero id makes OnTimer ignore any further tick, including one called directly.
    m_timerId = 0;
}

void CTimedBoxDialog::OnTimer(int id)
{
    if (id != TIMER_COUNTDOWN || m_timerId == 0)
        return;
    // Starting from 2, the first tick shows 1 and the second shows 0 and answers. A start of 0 or
    // less answers on the first tick, with the value clamped so that no negative number is shown.
    --m_seconds;
    if (m_seconds <= 0) {
        m_seconds = 0;
        m_countdown->setText(QStringLiteral("0"));
        if (IsCancelEnabled())
            OnCancel();
        else
            OnOK();
        return;
    }
    m_countdown->setText(QString::number(m_seconds));
}

void CTimedBoxDialog::DisableCancel()
{
    // The enabled state of this button is what the close box, reject and the countdown consult, so
    // disabling it closes those routes along with the click.
    m_cancel->setEnabled(false);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
}

void CTimedBoxDialog::FitTextHeight()
{
    // Sizes given by the caller win; the text is measured only when both are 0.
    if (m_extraHeight != 0 || m_extraWidth != 0)
        return;
    const QFontMetrics metrics(m_textStatic->font());
    // The height of 100000 is practically unlimited, so only the label's width decides the
    // wrapping. A label 50 pixels high whose text needs 80 gives an extra height of 30; a shorter
    // text does not shrink the box.
    const QRect needed = metrics.boundingRect(QRect(0, 0, m_textStatic->width(), 100000),
                                              Qt::AlignLeft | Qt::TextWordWrap, m_textStatic->text());
    if (needed.height() > m_textStatic->height())
        m_extraHeight = needed.height() - m_textStatic->height();
}

void CTimedBoxDialog::ApplyExtraHeight()
{
    const int h = m_extraHeight;
    if (h == 0)
        return;
    // The sizes are added to the current geometry, not to the template's, so applying them twice
    // would grow the box twice.
    setFixedSize(width(), height() + h);
    for (QWidget* w : {static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_cancel), static_cast<QWidget*>(m_countdown)})
        Move(w, 0, h);
    m_textStatic->resize(m_textStatic->width(), m_textStatic->height() + h);
}

void CTimedBoxDialog::ApplyExtraWidth()
{
    const int w = m_extraWidth;
    if (w == 0)
        return;
    setFixedSize(width() + w, height());
    m_textStatic->resize(m_textStatic->width() + w, m_textStatic->height());
    // These controls move by the full extra width and so keep their distance from the right edge,
    // while the icon stays at the left.
    for (QWidget* c : {static_cast<QWidget*>(m_countdown), static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_cancel)})
        Move(c, w, 0);
}

void CTimedBoxDialog::LayoutSingleButton()
{
    if (!m_singleButton)
        return;
    // Hiding Cancel does not disable it: the close box, Esc and the countdown still go by its
    // enabled state.
    m_cancel->hide();
    m_ok->move((width() - m_ok->width()) / 2, m_ok->y());
}

bool CTimedBoxDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            OnOK();
            // Consuming the key keeps a focused button from clicking itself as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CTimedBoxDialog::closeEvent(QCloseEvent* event)
{
    // The close box is Cancel; without Cancel the box cannot be closed.
    event->ignore();
    if (IsCancelEnabled())
        OnCancel();
}

void CTimedBoxDialog::reject()
{
    // QDialog turns Esc into reject, so this check is what makes Esc do nothing when Cancel is
    // disabled.
    if (IsCancelEnabled())
        OnCancel();
}

void CTimedBoxDialog::accept() { OnOK(); }
