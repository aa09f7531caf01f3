#include "game/board/MoveNotation.h"

#include "game/board/BoardTypes.h"
#include "platform/Text.h"

#include <cstring>
#include <string>

namespace {

const std::string& PieceName(int type)
{
    switch (type) {
    case 0:
        return Gbk(u8"兵");
    case 1:
        return Gbk(u8"炮");
    case 2:
        return Gbk(u8"马");
    case 3:
        return Gbk(u8"车");
    case 4:
        return Gbk(u8"相");
    case 5:
        return Gbk(u8"士");
    case 6:
        return Gbk(u8"帅");
    case 7:
        return Gbk(u8"卒");
    case 8:
        return Gbk(u8"炮");
    case 9:
        return Gbk(u8"马");
    case 10:
        return Gbk(u8"车");
    case 11:
        return Gbk(u8"象");
    case 12:
        return Gbk(u8"士");
    default:
        return Gbk(u8"将");
    }
}

// The Chinese numeral 1-9.
const std::string& Numeral(int n)
{
    switch (n) {
    case 1:
        return Gbk(u8"一");
    case 2:
        return Gbk(u8"二");
    case 3:
        return Gbk(u8"三");
    case 4:
        return Gbk(u8"四");
    case 5:
        return Gbk(u8"五");
    case 6:
        return Gbk(u8"六");
    case 7:
        return Gbk(u8"七");
    case 8:
        return Gbk(u8"八");
    default:
        return Gbk(u8"九");
    }
}

// A number 1-9 in the mover's style: Red a numeral, Black a digit and a blank.
std::string Number(bool red, int n)
{
    if (red)
        return Numeral(n);
    return std::string{static_cast<char>('0' + n), ' '};
}

// The file of a column counted from the mover's right: Red's column c is file 9 - c, Black's c + 1.
std::string File(bool red, int column)
{
    return Number(red, red ? 9 - column : column + 1);
}

} // namespace

void FormatMoveText(std::int32_t piece, MoveSquares move, char* text)
{
    if (!text)
        return;
    std::memset(text, 0, kMoveTextSize);
    int type = GetPieceType(piece);
    if (type < 0 || !IsOnBoard(move.from) || !IsOnBoard(move.to)) {
        std::memcpy(text, "????????", 9);  // with its NUL
        return;
    }
    const int fromRow = move.from.row, fromColumn = move.from.column;
    const int toRow = move.to.row, toColumn = move.to.column;
    bool red = piece < 16;
    std::string out = PieceName(type) + File(red, fromColumn);
    if (toRow == fromRow) {
        out += Gbk(u8"平");
        out += File(red, toColumn);
    } else {
        bool towardsHigherRow = toRow > fromRow;
        out += (towardsHigherRow == red) ? Gbk(u8"退") : Gbk(u8"进");
        int kind = type % 7;
        if (kind == kKnight || kind == kElephant || kind == kAdvisor)
            out += File(red, toColumn);
        else
            out += Number(red, towardsHigherRow ? toRow - fromRow : fromRow - toRow);
    }
    GbkCopyField(text, kMoveTextSize, out);
}
