#include "game/ui/ChessTablePainter.h"

#include "framework/ui/CGameSkinManager.h"
#include "framework/ui/DrawUtils.h"
#include "framework/ui/SkinLib.h"
#include "framework/ui/WindowsFonts.h"
#include "platform/qt/QtText.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <filesystem>

namespace {

constexpr QRgb kMagenta = qRgb(255, 0, 255);
constexpr QRgb kGreen = qRgb(0, 255, 0);
constexpr int kMarkWidth = 30;
constexpr int kMarkHeight = 40;
constexpr int kTurnCell = 32;

QRect ToQRect(const ViewRect& r)
{
    return {r.left, r.top, r.Width(), r.Height()};
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

QImage SkinBitmap(const char* name, QRgb key)
{
    return ChessTablePainter::KeyedToAlpha(skinppGetBitmapRes(name).toImage(), key);
}

QFont NameFont(int weight)
{
    QFont f(ResolvedFontFamily(QString::fromUtf8(u8"楷体")));
    f.setPixelSize(16);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

} // namespace

ChessTablePainter::ChessTablePainter()
    : m_nameFont(NameFont(600)), m_longNameFont(NameFont(400)),
      m_titleFont(ResolvedFontFamily(QString::fromUtf8(u8"宋体")))
{
    m_titleFont.setPixelSize(14);
    m_titleFont.setWeight(QFont::DemiBold);
}

QImage ChessTablePainter::KeyedToAlpha(const QImage& image, QRgb key)
{
    if (image.isNull())
        return {};
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb bare = key & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = (line[x] & 0xFFFFFF) == bare ? 0 : (line[x] | 0xFF000000);
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void ChessTablePainter::FigureRows(const QImage& figure, int& first, int& last)
{
    first = last = 0;
    const QImage argb = figure.convertToFormat(QImage::Format_ARGB32);
    const int rows = std::min(argb.height(), kFigureHeight);
    const int columns = std::min(argb.width(), kFigureWidth);
    for (int y = 0; y < rows; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < columns; ++x) {
            if (qAlpha(line[x]) & 1) {
                if (first == 0)
                    first = y + 1;
                last = y + 1;
                break;
            }
        }
    }
}

QImage ChessTablePainter::LoadPng(const std::string& path)
{
    CPicture picture;
    if (!FileExists(path) || !picture.LoadPicture(path))
        return {};
    return picture.GetImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void ChessTablePainter::LoadTableImages(const CGameSkinManager& skins, const std::string& exeDir, bool ranked)
{
    m_ranked = ranked;
    const std::string cloth = skins.GetJpgResource("TableCloth");
    if (!FileExists(cloth) || !m_cloth.LoadPicture(cloth))
        m_cloth.FreePicture();
    m_clothFitted = QImage();
    const std::string dir = skins.GetSkinDir();
    m_panelBackground = LoadPng(dir + (ranked ? "lt_playerbk.png" : "playerbk.png"));
    m_logo = ranked ? LoadPng(dir + "lt_game_logo.png") : QImage();
    m_level = ranked ? LoadPng(dir + "lt_level_bk.png") : QImage();
    m_qr = LoadPng(dir + "qrcode.png");
    m_qrShown = true;
    ToggleQrCode(); // a freshly loaded card starts hidden
    m_digit = SkinBitmap("digit", kMagenta);
    m_turnMark = SkinBitmap("Shuai", kGreen);
    m_ready = SkinBitmap("Ready", kMagenta);
    m_setting = SkinBitmap("Setting", kMagenta);
    m_waiting = LoadPng(exeDir + "skins/skin1/WaitArrangeTable.png");
}

void ChessTablePainter::LoadPortrait(int side, int clothesId, int gender, const std::string& platformDir,
                                     const std::string& exeDir)
{
    const int s = side == 1 ? 1 : 0;
    auto character = [&](int id) {
        return platformDir.empty() ? std::string()
                                   : platformDir + "Share/Image/Character/" + std::to_string(id) + "/135x270.png";
    };
    const std::string fallback = exeDir + (gender == 1 ? "skins/image/female.png" : "skins/image/male.png");
    QImage figure;
    for (const std::string& path : {character(std::max(clothesId, 0)), character(gender)}) {
        if (FileExists(path)) {
            figure = LoadPng(path);
            if (figure.width() != kFigureWidth || figure.height() != kFigureHeight)
                figure = LoadPng(fallback);
            break;
        }
    }
    if (figure.isNull())
        figure = LoadPng(fallback);
    m_portrait[s] = figure;
    int first = 0;
    int last = 0;
    FigureRows(figure, first, last);
    m_portraitOffset[s] = ChessTableModel::PortraitOffset(first, last);
}

void ChessTablePainter::ToggleQrCode()
{
    m_qrShown = !m_qrShown && !m_qr.isNull();
}

void ChessTablePainter::DrawCloth(QPainter& p, ViewSize client) const
{
    const QRect all(0, 0, client.width, client.height);
    if (!m_cloth.HasPicture() || all.isEmpty()) {
        p.fillRect(all, ColorFromRef(kClothFallback));
        return;
    }
    // The cloth stretched to the view is kept until the view's size changes: stretching a large picture on every
    // paint would cost more than the rest of the table.
    // It is fitted to the device's pixels, so a magnified or HiDPI view gets it as sharp as at 1:1.
    const QSize device = p.deviceTransform().mapRect(QRectF(all)).toAlignedRect().size();
    if (m_clothFitted.size() != device)
        m_clothFitted = m_cloth.GetImage()
                            .scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    p.drawImage(QRectF(all), m_clothFitted);
}

void ChessTablePainter::DrawPlayerBackground(QPainter& p, const ChessTableModel& model, const TableLayout& layout) const
{
    if (!m_panelBackground.isNull())
        p.drawImage(ToQRect(layout.ColumnPicture()), m_panelBackground);
    if (model.IsRanked() && m_ranked && !m_logo.isNull())
        p.drawImage(QPoint(layout.logo.left, layout.logo.top), m_logo);
}

void ChessTablePainter::DrawColumnPart(QPainter& p, const TableLayout& layout, const ViewRect& part) const
{
    if (m_panelBackground.isNull())
        return;
    const ViewRect column = layout.ColumnPicture();
    p.save();
    p.setClipRect(ToQRect(part));
    p.drawImage(ToQRect(column), m_panelBackground);
    p.restore();
}

void ChessTablePainter::DrawPlayerPanel(QPainter& p, const ChessTableModel& model, const TableLayout& layout,
                                        int side) const
{
    const int s = side == 1 ? 1 : 0;
    const ViewRect& portrait = layout.portrait[s];
    if (!m_portrait[s].isNull()) {
        p.save();
        p.setClipRect(ToQRect(portrait));
        p.drawImage(QPoint(std::max(portrait.left - 17, 0), std::max(portrait.top - m_portraitOffset[s], 0)),
                    m_portrait[s]);
        p.restore();
    }
    const PlayerPanel& panel = model.Panel(s);
    const QImage* mark = panel.readyMark ? &m_ready : panel.settingMark ? &m_setting : nullptr;
    if (mark != nullptr && !mark->isNull())
        p.drawImage(QRect(portrait.left, portrait.top, kMarkWidth, kMarkHeight), *mark,
                    QRect(0, 0, kMarkWidth, kMarkHeight));

    const PanelPlayer& player = model.Player(s);
    if (player.userId != 0) {
        const QFont& font = model.HasLongName(s) ? m_longNameFont : m_nameFont;
        const ViewRect& name = layout.name[s];
        const QFontMetrics metrics(font);
        // A name wider than its place is cut with an ellipsis rather than written over the board.
        const QString text = metrics.elidedText(FromGbk(player.name), Qt::ElideRight, name.Width());
        p.setFont(font);
        p.setPen(ColorFromRef(kNameColour));
        p.drawText(QRect(name.left, name.top, name.Width(), metrics.height()), Qt::AlignLeft | Qt::AlignTop, text);
    }
    if (model.IsRanked()) {
        if (!m_level.isNull())
            p.drawImage(QPoint(layout.level[s].left, layout.level[s].top), m_level);
        // The title reads downward, one upright character under the other, in the ribbon left of the portrait.
        const QString title = FromGbk(player.hasRank ? player.rankTitle : std::string());
        const QFontMetrics metrics(m_titleFont);
        const int cell = m_titleFont.pixelSize();
        p.setFont(m_titleFont);
        p.setPen(Qt::white);
        int y = portrait.top + 5;
        for (const QChar c : title) {
            p.drawText(QRect(portrait.left - 21 - cell, y, cell, cell + 1), Qt::AlignHCenter | Qt::AlignTop,
                       QString(c));
            y += cell + 1;
        }
    }
}

void ChessTablePainter::DrawTurnMark(QPainter& p, const ChessTableModel& model, const TableLayout& layout,
                                     int side) const
{
    const int cell = model.TurnMarkCell(side);
    if (cell < 0 || m_turnMark.isNull())
        return;
    const ViewRect& r = layout.turnMark[side == 1 ? 1 : 0];
    p.drawImage(QRect(r.left, r.top, kTurnCell, kTurnCell), m_turnMark, QRect(cell, 0, kTurnCell, kTurnCell));
}

void ChessTablePainter::DrawDigit(QPainter& p, int x, int y, int digit) const
{
    p.drawImage(QRect(x, y, TableLayout::kDigitWidth, TableLayout::kDigitHeight), m_digit,
                QRect(TableLayout::kDigitWidth * digit, 0, TableLayout::kDigitWidth, TableLayout::kDigitHeight));
}

void ChessTablePainter::DrawClock(QPainter& p, const ChessTableModel& model, const TableLayout& layout, int side) const
{
    if (m_digit.isNull())
        return;
    const int s = side == 1 ? 1 : 0;
    const ClockDigits total = model.TotalClockDigits(s);
    for (int i = 0; i < total.count; ++i)
        DrawDigit(p, layout.totalClock[s].left + total.cells[i].x, layout.totalClock[s].top, total.cells[i].digit);
    const ClockDigits countdown = model.CountdownClockDigits(s);
    for (int i = 0; i < countdown.count; ++i)
        DrawDigit(p, layout.countdown[s].left + countdown.cells[i].x, layout.countdown[s].top,
                  countdown.cells[i].digit);
}

void ChessTablePainter::DrawQrCode(QPainter& p, const TableLayout& layout) const
{
    if (m_qrShown && !m_qr.isNull())
        p.drawImage(ToQRect(layout.qr), m_qr);
}

void ChessTablePainter::DrawWaiting(QPainter& p, const ChessTableModel& model, const TableLayout& layout,
                                    bool gameInProgress) const
{
    if (!model.IsWaitingShown(gameInProgress) || m_waiting.isNull())
        return;
    const ViewRect& strip = layout.waiting;
    p.save();
    p.setClipRect(QRect(strip.left, strip.top, model.WaitingVisibleWidth(), strip.Height()));
    p.drawImage(ToQRect(strip), m_waiting);
    p.restore();
}
