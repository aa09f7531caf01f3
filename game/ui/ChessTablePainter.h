// ChessTablePainter: the pictures of the game table and how the table view paints them from the table's model:
// the table cloth over the whole view, the player column with both panels (full figures cut to their portraits,
// ready and setting marks, names, rank ribbons and titles in ranked rooms), the turn marks, both clocks with the
// skin's digits, the QR card, and the waiting strip. The board is drawn between the QR card and the waiting strip
// by the caller (it belongs to the board's view).
//
// Everything is drawn in the view's own pixel coordinates (its scene); a view shown larger or on a HiDPI screen
// sets a scaling transform on the painter, and the pictures are then filtered smoothly, while at 1:1 they are
// copied pixel for pixel. Keyed skin bitmaps ("digit", "Ready", "Setting" with magenta, "Shuai" with green) are
// made transparent once, when they are loaded, so a paint only blends.
//
// Pictures: the cloth is the skin's "TableCloth" picture; from the skin folder "playerbk.png" (in ranked rooms
// "lt_playerbk.png" with "lt_game_logo.png" and "lt_level_bk.png") and "qrcode.png"; the waiting strip is always
// "skins/skin1/WaitArrangeTable.png" beside the executable. A full figure is the player's clothes picture of the
// platform, "Share/Image/Character/<clothes id>/135x270.png" (then the same with the gender word), else the default
// "skins/image/male.png" or "female.png" beside the executable; a picture of another size than 135 x 270 is
// replaced by the default. A missing picture is not drawn (the cloth then is a grey fill).
#pragma once

#include "framework/ui/CPicture.h"
#include "game/ChessTableModel.h"
#include "game/TableLayout.h"

#include <QFont>
#include <QImage>

#include <string>

class CGameSkinManager;
class QPainter;

class ChessTablePainter
{
public:
    static constexpr int kFigureWidth = 135;
    static constexpr int kFigureHeight = 270;
    static constexpr std::uint32_t kClothFallback = 0xA3A3A3;
    static constexpr std::uint32_t kNameColour = 0x11414A; // COLORREF

    ChessTablePainter();

    // (Re)loads every picture of the table for the current skin. `exeDir` and `platformDir` end in "/".
    void LoadTableImages(const CGameSkinManager& skins, const std::string& exeDir, bool ranked);
    // Loads the full figure of the player into side 0 or 1 and finds the rows it shows.
    void LoadPortrait(int side, int clothesId, int gender, const std::string& platformDir, const std::string& exeDir);
    // Hides the QR card when it shows, shows it when it is hidden (it starts hidden after loading).
    void ToggleQrCode();
    bool IsQrShown() const { return m_qrShown; }

    // Paints the whole table but the board, in the view's order: cloth, column, panels, turn marks, clocks, QR
    // card; then `drawBoard` (when given) and the waiting strip.
    template <typename DrawBoard>
    void PaintTable(QPainter& p, const ChessTableModel& model, const TableLayout& layout, ViewSize client,
                    bool gameInProgress, DrawBoard&& drawBoard) const
    {
        DrawCloth(p, client);
        DrawPlayerBackground(p, model, layout);
        for (int side = 0; side < 2; ++side)
            DrawPlayerPanel(p, model, layout, side);
        for (int side = 0; side < 2; ++side)
            DrawTurnMark(p, model, layout, side);
        for (int side = 0; side < 2; ++side)
            DrawClock(p, model, layout, side);
        DrawQrCode(p, layout);
        drawBoard(p);
        DrawWaiting(p, model, layout, gameInProgress);
    }

    void DrawCloth(QPainter& p, ViewSize client) const;
    void DrawPlayerBackground(QPainter& p, const ChessTableModel& model, const TableLayout& layout) const;
    void DrawPlayerPanel(QPainter& p, const ChessTableModel& model, const TableLayout& layout, int side) const;
    void DrawTurnMark(QPainter& p, const ChessTableModel& model, const TableLayout& layout, int side) const;
    void DrawClock(QPainter& p, const ChessTableModel& model, const TableLayout& layout, int side) const;
    void DrawQrCode(QPainter& p, const TableLayout& layout) const;
    void DrawWaiting(QPainter& p, const ChessTableModel& model, const TableLayout& layout, bool gameInProgress) const;
    // The panel picture of the column alone (what a clock's background is repainted from).
    void DrawColumnPart(QPainter& p, const TableLayout& layout, const ViewRect& part) const;

    // The sizes the layout needs of the ranked pictures.
    ViewSize LevelImageSize() const { return {m_level.width(), m_level.height()}; }
    ViewSize LogoImageSize() const { return {m_logo.width(), m_logo.height()}; }
    // The row of the full figure shown at the portrait's top.
    int PortraitOffset(int side) const { return m_portraitOffset[side == 1 ? 1 : 0]; }
    const QImage& Portrait(int side) const { return m_portrait[side == 1 ? 1 : 0]; }
    const QImage& Digits() const { return m_digit; }
    bool HasCloth() const { return m_cloth.HasPicture(); }

    // A keyed picture with every pixel of the key made transparent and the others opaque (premultiplied).
    static QImage KeyedToAlpha(const QImage& image, QRgb key);
    // The first and last rows (1-based) of a figure holding a pixel whose alpha has its lowest bit set; 0, 0 when
    // there is none.
    static void FigureRows(const QImage& figure, int& first, int& last);

private:
    static QImage LoadPng(const std::string& path);
    void DrawDigit(QPainter& p, int x, int y, int digit) const;

    CPicture m_cloth;
    mutable QImage m_clothFitted; // the cloth at the size it was last drawn
    QImage m_panelBackground;
    QImage m_logo;
    QImage m_level;
    QImage m_qr;
    bool m_qrShown = false;
    QImage m_digit;
    QImage m_turnMark;
    QImage m_ready;
    QImage m_setting;
    QImage m_waiting;
    QImage m_portrait[2];
    int m_portraitOffset[2] = {0, 0};
    bool m_ranked = false;
    QFont m_nameFont;     // names of up to 14 bytes
    QFont m_longNameFont; // longer names, lighter
    QFont m_titleFont;    // ranked titles, written downward
};
