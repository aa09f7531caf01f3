/*
 * Paints a push button from its own state instead of the platform style and keeps that state
 * current from mouse, focus and enable events. Event handlers and setters change the hover flag,
 * check flag, colours or icons and then call update(); paintEvent later reads them and runs the
 * virtual drawing steps in a fixed order. Qt's clicked signal leads to OnClicked, which either
 * toggles the check state or opens the stored address. Hovering is tracked in the flat look alone,
 * and the pressed look combines Qt's down state with the check flag.
 */
#include "framework/ui/CSkinButton.h"

#include "framework/ui/DrawUtils.h"
#include "resources/IconResources.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QUrl>

#include <algorithm>

namespace {

// Packs red into the lowest byte, then green, then blue, and drops alpha: (255, 128, 0) becomes
// 0x000080FF.
std::uint32_t RefFromColor(const QColor& colour)
{
    return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
           (static_cast<std::uint32_t>(colour.blue()) << 16);
}

} // namespace

CSkinButton::CSkinButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    // Fills the six colours, which start as zero, before the first paint; no repaint is needed
    // yet.
    ResetButtonColors(false);
    setAttribute(Qt::WA_Hover);
    // The lambda makes a virtual call when the click arrives, so an override of OnClicked in a
    // derived button is the one that runs.
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

int CSkinButton::SetButtonIcons(const QPixmap& active, const QPixmap& resting)
{
    // Both slots are emptied first, so a null active icon also discards the resting one.
    m_icons = {};
    if (!active.isNull()) {
        m_icons[0] = active;
        m_icons[1] = resting;
    }
    update();
    return 0;
}

int CSkinButton::SetButtonIcons(const QPixmap& active, RestingIcon resting)
{
    return SetButtonIcons(active, resting == RestingIcon::Grey ? MakeGreyIcon(active) : QPixmap());
}

int CSkinButton::SetButtonIconIds(int activeId, int restingId)
{
    InitIconResources();
    auto load = [](int id) { return QPixmap(QStringLiteral(":/icons/%1.png").arg(id)); };
    const QPixmap active = load(activeId);
    // A failed load of either icon clears both slots, so the button does not keep its earlier
    // icons or half of a new pair.
    if (active.isNull()) {
        SetButtonIcons(QPixmap(), QPixmap());
        return 1;
    }
    // The two special ids are handled before loading, since they do not name icon files.
    if (restingId == -2)
        return SetButtonIcons(active, RestingIcon::Grey);
    if (restingId == 0)
        return SetButtonIcons(active, RestingIcon::None);
    const QPixmap resting = load(restingId);
    if (resting.isNull()) {
        SetButtonIcons(QPixmap(), QPixmap());
        return 1;
    }
    return SetButtonIcons(active, resting);
}

// An unknown style returns before anything is stored, so the previous offset stays in force.
int CSkinButton::SetPushOffset(int style, bool repaint)
{
    if (style == 0)
        m_pushOffset = QPoint(1, 1);
    else if (style == 1)
        m_pushOffset = QPoint(0, 2);
    else
        return 6;
    Repaint(repaint);
    return 0;
}

int CSkinButton::ResetButtonColors(bool repaint)
{
    // The palette is sampled once here; later palette changes do not reach m_colors until this
    // runs again. A call replaces colours set through SetButtonColor, including the call made on a
    // theme change.
    const std::uint32_t face = RefFromColor(palette().color(QPalette::Button));
    const std::uint32_t text = RefFromColor(palette().color(QPalette::ButtonText));
    m_colors = {face, text, face, text, face, text};
    Repaint(repaint);
    return 0;
}

int CSkinButton::SetButtonColor(int index, std::uint32_t colorRef, bool repaint)
{
    if (index < 0 || index > 5)
        return 3;
    m_colors[static_cast<std::size_t>(index)] = colorRef;
    Repaint(repaint);
    return 0;
}

int CSkinButton::ShiftButtonColor(int index, int shift, bool repaint)
{
    if (index < 0 || index > 5)
        return 3;
    if (shift < -255 || shift > 255)
        return 5;
    std::uint32_t& colour = m_colors[static_cast<std::size_t>(index)];
    const int channels[3] = {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                             static_cast<int>((colour >> 16) & 0xFF)};
    // Each channel narrows the shift to what it can still take. With (200, 100, 50) and a shift of
    // 80, red leaves room for 55, giving (255, 155, 105); with -80, blue stops it at -50, giving
    // (150, 50, 0). The clamped sums stay within a byte, so they can be packed without masking.
    int h = shift;
    for (int c : channels)
        h = shift > 0 ? std::min(h, 255 - c) : std::max(h, -c);
    colour = static_cast<std::uint32_t>(channels[0] + h) | (static_cast<std::uint32_t>(channels[1] + h) << 8) |
             (static_cast<std::uint32_t>(channels[2] + h) << 16);
    Repaint(repaint);
    return 0;
}

// An index out of range gives 0, which is also the value of black.
std::uint32_t CSkinButton::GetButtonColor(int index) const
{
    return index >= 0 && index <= 5 ? m_colors[static_cast<std::size_t>(index)] : 0;
}

// Outside check mode the request is ignored, yet the answer is still 0.
int CSkinButton::SetButtonChecked(bool checked, bool repaint)
{
    if (m_checkMode) {
        m_checked = checked;
        Repaint(repaint);
    }
    return 0;
}

int CSkinButton::SetButtonTip(const QString& text, bool activate)
{
    if (text.isNull())
        return 0;
    // Must come before the tooltip is set, because its first run blanks the tooltip.
    EnsureButtonTip();
    // The text is kept even when the tip is silenced. An empty string that is not null gets this
    // far and replaces the old text.
    m_tip = text;
    setToolTip(activate ? m_tip : QString());
    return 0;
}

void CSkinButton::EnsureButtonTip()
{
    // The flag limits the blanking to the first call, so a later call does not wipe out an active
    // tip.
    if (m_tipReady)
        return;
    m_tipReady = true;
    setToolTip(QString());
}

int CSkinButton::SetButtonUrl(const char* url)
{
    // A null pointer clears the address, after which a click opens nothing.
    m_url = url != nullptr ? std::string(url).substr(0, 259) : std::string();
    return 0;
}

void CSkinButton::SetFlat(bool flat)
{
    m_flat = flat;
    // Cleared directly because EndHover acts only while the button is flat; otherwise the hover
    // colours would stick in the 3-D look.
    if (!flat)
        m_hovering = false;
    update();
}

// Centres the image vertically, and horizontally too when there is no caption. For an item of 100
// x 30 at (0, 0) with a caption, a 16 x 16 image lands at (3, 7) and the caption's left edge moves
// from 0 to 19. The push offset is applied to the image alone; DrawButtonText shifts the caption
// itself.
QRect CSkinButton::PlaceButtonImage(bool hasCaption, const QRect& item, QRect& caption, bool pressed, int width,
                                    int height) const
{
    int left = item.left() + (item.width() - width) / 2;
    if (hasCaption) {
        left = item.left() + m_imageMargin;
        caption.setLeft(caption.left() + m_imageMargin + width);
    }
    const int top = item.top() + (item.height() - height) / 2;
    QRect image(left, top, width, height);
    if (pressed && !m_checkMode)
        image.translate(m_pushOffset);
    return image;
}

QPixmap CSkinButton::MakeGreyIcon(const QPixmap& icon)
{
    if (icon.isNull())
        return {};
    // A 32-bit format with unmultiplied alpha lets each scan line be read as QRgb and the colour
    // be weighted without regard to transparency.
    QImage image = icon.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if ((p & 0xFFFFFF) == 0)
                continue; // black stays black
            // The cast truncates: pure red gives 76.245, stored as 76.
            const int grey = static_cast<int>(0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p));
            line[x] = qRgba(grey, grey, grey, qAlpha(p));
        }
    }
    QPixmap grey = QPixmap::fromImage(image);
    // DrawButtonIcon derives the drawn size from this ratio, so the grey copy must match the
    // original to appear equally large.
    grey.setDevicePixelRatio(icon.devicePixelRatio());
    return grey;
}

bool CSkinButton::IsPressedLook() const
{
    // In check mode a checked button keeps the pressed look after the mouse is released.
    return m_checkMode ? (isDown() || m_checked) : isDown();
}

int CSkinButton::DrawButtonBackground(QPainter& painter, const QRect& rect)
{
    // Hovering or pressing wins over focus, and focus wins over the resting colour.
    std::uint32_t colour = m_colors[2];
    if (m_hovering || IsPressedLook())
        colour = m_colors[0];
    else if (hasFocus())
        colour = m_colors[4];
    painter.fillRect(rect, ColorFromRef(colour));
    return 0;
}

// Draws nothing here; paintEvent calls it for a flat button that is pressed or hovered, giving a
// derived class a place for a border.
int CSkinButton::DrawButtonBorder(QPainter& /*painter*/, const QRect& /*rect*/)
{
    return 0;
}

void CSkinButton::DrawButtonIcon(QPainter& painter, bool hasCaption, const QRect& item, QRect& caption, bool pressed,
                                 bool disabled)
{
    // In check mode hovering does not switch the icon, so the icon shows the checked state and not
    // the mouse position.
    const bool active = m_checkMode ? pressed : (pressed || m_hovering);
    const QPixmap& icon = !active && !m_icons[1].isNull() ? m_icons[1] : m_icons[0];
    // Uses logical pixels: a 32 x 32 pixmap with a ratio of 2 takes up 16 x 16 in the layout.
    const QSize size = icon.deviceIndependentSize().toSize();
    const QRect at = PlaceButtonImage(hasCaption, item, caption, pressed, size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, painter.device()->devicePixelRatioF() != icon.devicePixelRatio());
    if (disabled) {
        QStyleOptionButton option;
        option.initFrom(this);
        painter.drawPixmap(at, style()->generatedIconPixmap(QIcon::Disabled, icon, &option));
    } else {
        painter.drawPixmap(at, icon);
    }
    painter.restore();
}

// The caption rectangle comes by value, so the pressed shift stays local. Word-wrapped text is
// measured first and its box centred: a 40 x 16 text in an 80 x 30 caption starts 20 pixels in and
// 7 down.
void CSkinButton::DrawButtonText(QPainter& painter, const QString& text, const QRect& /*item*/, QRect caption,
                                 bool pressed, bool disabled)
{
    if (pressed && !m_checkMode)
        caption.translate(m_pushOffset);
    const int flags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::TextShowMnemonic;
    const QRect measured = painter.fontMetrics().boundingRect(caption, flags, text);
    QRect at(caption.left() + (caption.width() - measured.width()) / 2,
             caption.top() + (caption.height() - measured.height()) / 2, measured.width(), measured.height());
    painter.save();
    if (disabled) {
        // The light copy, one pixel right and down, goes first so that the dark text covers it and
        // looks engraved.
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(at.translated(1, 1), flags, text);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawText(at, flags, text);
    } else {
        painter.setPen(ColorFromRef(m_hovering || pressed ? m_colors[1] : m_colors[3]));
        painter.drawText(at, flags, text);
    }
    painter.restore();
}

void CSkinButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const bool pressed = IsPressedLook();
    const bool focused = hasFocus();
    const bool disabled = !isEnabled();
    QRect rect = this->rect();
    if (!m_flat && (focused || isDefault())) {
        painter.setPen(Qt::black);
        // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size,
        // hence the -1.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        rect.adjust(1, 1, -1, -1);
    }
    DrawButtonBackground(painter, rect);
    if (m_flat) {
        if (pressed || m_hovering)
            DrawButtonBorder(painter, rect);
    } else if (pressed) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    } else {
        const int l = rect.left();
        const int t = rect.top();
        const int r = rect.right();
        const int b = rect.bottom();
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(l, b, l, t);
        painter.drawLine(l, t, r, t);
        painter.setPen(palette().color(QPalette::Shadow));
        painter.drawLine(l, b, r, b);
        painter.drawLine(r, b, r, t);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(l + 1, b - 1, r - 1, b - 1);
        painter.drawLine(r - 1, b - 1, r - 1, t + 1);
    }
    // Content is laid out in the full widget rectangle, not the one shrunk by the black frame, so
    // icon and caption do not jump when focus arrives.
    const QRect item = this->rect();
    QRect caption = item;
    const bool hasCaption = !text().isEmpty();
    // The icon must come before the text because it moves the caption's left edge to make room for
    // itself.
    if (!m_icons[0].isNull())
        DrawButtonIcon(painter, hasCaption, item, caption, pressed, disabled);
    if (hasCaption)
        DrawButtonText(painter, text(), item, caption, pressed, disabled);
    if (focused && !m_flat) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CSkinButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    if (!m_flat || !isEnabled())
        return;
    // A drag that began elsewhere does not light the button up.
    if ((QApplication::mouseButtons() & Qt::LeftButton) && !m_hovering)
        return;
    // Repaints only on the change from not hovering to hovering.
    if (!m_hovering) {
        m_hovering = true;
        update();
    }
}

void CSkinButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    EndHover();
}

void CSkinButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    EndHover();
}

void CSkinButton::hideEvent(QHideEvent* event)
{
    QPushButton::hideEvent(event);
    EndHover();
}

void CSkinButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        if (!isEnabled()) {
            // Qt moves the focus on from a disabled widget already; a button that still has it passes it.
            if (hasFocus() && parentWidget() != nullptr && !focusNextChild())
                parentWidget()->setFocus();
            // A disabled button must not keep its hover colours, and enterEvent will not light it
            // up again until it is enabled.
            EndHover();
        }
        break;
    case QEvent::ActivationChange:
        if (!isActiveWindow())
            EndHover();
        break;
    case QEvent::ThemeChange:
        ResetButtonColors(true);
        break;
    default:
        break;
    }
}

void CSkinButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click counts as a second press, so it gives a second click.
    mousePressEvent(event);
}

void CSkinButton::OnClicked()
{
    setFocus(Qt::MouseFocusReason);
    // Check mode returns early, so a stored address is not opened by a button that toggles.
    if (m_checkMode) {
        m_checked = !m_checked;
        update();
        return;
    }
    if (!m_url.empty()) {
        const QUrl url(QString::fromStdString(m_url));
        if (url.isValid() && (url.scheme() == "http" || url.scheme() == "https"))
            QDesktopServices::openUrl(url);
    }
}

// Shared by leaving, losing focus, hiding, disabling and window deactivation; repeated calls cost
// no extra repaint because the flag is tested first.
void CSkinButton::EndHover()
{
    if (m_flat && m_hovering) {
        m_hovering = false;
        update();
    }
}

void CSkinButton::Repaint(bool repaint)
{
    if (repaint)
        update();
}
