/*
 * Fills a popup with one button per readable face bitmap and passes the number of a clicked face
 * to the owner's SendFace. LoadFaces rebuilds m_buttons and m_numbers side by side, so an index
 * means the same face in both, and then sizes the window to the rows in use. ShowAt relies on that
 * height, which the constructor has already set by calling LoadFaces. The owner may be null, in
 * which case a click only hides the popup.
 */
#include "framework/ui/CFaceWnd.h"

#include "framework/ChatFaces.h"
#include "framework/ui/CGameChatView.h"
#include "framework/ui/CSkinButton.h"
#include "platform/qt/QtText.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {
constexpr std::uint32_t kWhite = 16777215;

// A face at icon size with white made transparent.
QPixmap FaceIcon(const std::string& path, int side)
{
    QImage image(QString::fromStdString(path));
    if (image.isNull())
        return {};
    // This format stores each pixel as one 32-bit QRgb with alpha, which the scan-line cast below
    // depends on.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The mask ignores alpha, so opaque white 0xFFFFFFFF matches; writing 0 makes the pixel
        // fully transparent.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = 0;
    }
    // A face of another size keeps all its pixels and is drawn at icon size: a larger one is scaled down whole
    // (not cut), and on a HiDPI screen its extra pixels show.
    QPixmap pixmap = QPixmap::fromImage(image);
    const int longer = image.width() > image.height() ? image.width() : image.height();
    // The longer side decides, which keeps the proportions: a 40 x 20 bitmap at side 20 gets ratio
    // 2 and is drawn at 20 x 10.
    pixmap.setDevicePixelRatio(static_cast<qreal>(longer) / side);
    return pixmap;
}
} // namespace

CFaceWnd::CFaceWnd(CGameChatView* owner, const std::string& folder, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_owner(owner), m_folder(folder)
{
    setObjectName(QStringLiteral("facePicker"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    LoadFaces();
}

int CFaceWnd::LoadFaces()
{
    // The old buttons are children of the popup and would stay visible after a reload if only the
    // vector were cleared.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_numbers.clear();
    for (int number : ListOfferedFaces(m_folder)) {
        const QPixmap icon = FaceIcon(FaceImagePath(m_folder, number), kIcon);
        if (icon.isNull())
            continue; // an unreadable file leaves the picker shorter
        // The position counts buttons already made, not files offered, so a skipped file leaves no
        // gap. With n = 11 the cell is column 1, row 1, at (24, 24).
        const int n = static_cast<int>(m_buttons.size());
        auto* button = new CSkinButton(QString(), this);
        button->setObjectName(QStringLiteral("face%1").arg(number));
        button->setGeometry((n % kColumns) * kCell, (n / kColumns) * kCell, kCell, kCell);
        button->SetButtonIcons(icon, CSkinButton::RestingIcon::None);
        button->SetButtonTip(FromGbk(ReadFaceTip(m_folder, number)), true);
        button->SetButtonColor(0, kWhite, false);
        button->SetButtonColor(2, kWhite, false);
        button->ShiftButtonColor(0, -255, false);
        button->setFocusPolicy(Qt::NoFocus);
        // The handler keeps the face number, not the grid index, because SendFace is given the
        // number.
        connect(button, &QPushButton::clicked, this, [this, number] { OnFaceClicked(number); });
        m_buttons.push_back(button);
        m_numbers.push_back(number);
    }
    // Rounds up to whole rows: 11 faces give (11 + 9) / 10 = 2, and no faces give 0.
    const int rows = (GetFaceCount() + kColumns - 1) / kColumns;
    setFixedSize(kWidth, kCell * rows);
    return GetFaceCount();
}

CSkinButton* CFaceWnd::GetFaceButton(int index) const
{
    return index >= 0 && index < GetFaceCount() ? m_buttons[static_cast<std::size_t>(index)] : nullptr;
}

int CFaceWnd::GetFaceNumber(int index) const
{
    // 0 marks an index outside the grid.
    return index >= 0 && index < GetFaceCount() ? m_numbers[static_cast<std::size_t>(index)] : 0;
}

void CFaceWnd::ShowAt(const QWidget& anchor)
{
    const QPoint topRight = anchor.mapToGlobal(QPoint(anchor.width(), 0));
    // For an anchor whose top-right corner is at (500, 300) and a grid of two rows, the popup goes
    // to (260, 252).
    move(topRight.x() - kWidth, topRight.y() - height());
    show();
    raise();
}

void CFaceWnd::OnFaceClicked(int number)
{
    // The popup is hidden before the owner is called, so it is already gone while SendFace runs.
    hide();
    if (m_owner)
        m_owner->SendFace(number);
}

void CFaceWnd::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // WA_OpaquePaintEvent tells Qt not to clear the background, so the whole area must be filled
    // here, including the unused cells of the last row.
    painter.fillRect(rect(), Qt::white);
}
