#include "game/TableLayout.h"

#include <algorithm>

namespace {

ViewRect Sized(int left, int top, ViewSize size)
{
    return {left, top, left + size.width, top + size.height};
}

} // namespace

TableLayout TableLayout::Compute(const ViewRect& board, ViewSize client, ViewSize levelImage, ViewSize logoImage)
{
    TableLayout t;
    const int h = client.height;
    t.column = {board.left / 2 - 80, h / 2 - 232, board.left / 2 + 80, h / 2 + 232};
    const int panelTop[2] = {t.column.top + 27, t.column.top + 239};
    const int portraitTop[2] = {t.column.top + 28, t.column.top + 241};
    for (int side = 0; side < 2; ++side) {
        const ViewRect panel{t.column.left + 6, panelTop[side], t.column.left + 116, panelTop[side] + 120};
        t.panel[side] = panel;
        t.portrait[side] = {t.column.left + 11, portraitTop[side], t.column.left + 112, portraitTop[side] + 120};
        t.name[side] = {panel.left + 8, panel.bottom + 10, panel.left + 145, panel.bottom + 40};
        t.totalClock[side] = {panel.left + 57, panel.bottom + 32, panel.left + 127, panel.bottom + 47};
        t.countdown[side] = {panel.left + 57, panel.bottom + 54, panel.left + 127, panel.bottom + 69};
        t.turnMark[side] = {panel.left + 111, panel.top + 24, panel.left + 143, panel.top + 56};
        t.level[side] = Sized(t.portrait[side].left - 40, t.portrait[side].top, levelImage);
    }
    t.logo = Sized(t.column.left - 25, t.column.top - 180, logoImage);
    t.qr = {50, h - 350, 243, h - 87};
    const int stripLeft = board.left + board.Width() / 2 - 137;
    const int stripTop = board.top + board.Height() * 3 / 4 - 14;
    t.waiting = {stripLeft, stripTop, stripLeft + 274, stripTop + 28};
    const int middleX = board.left + board.Width() / 2;
    const int middleY = board.top + board.Height() / 2;
    t.readyButton = Sized(middleX - 44, middleY - 20, {kButtonWidth, kButtonHeight});
    t.qrButton = Sized(10, h - 87, {71, 77});
    return t;
}

ViewRect TableLayout::ColumnPicture() const
{
    return {std::max(column.left, 0), std::max(column.top, 0), std::max(column.right, 0),
            std::max(column.bottom + kColumnExtension, 0)};
}
