#include "game/board/BoardFen.h"

#include <cctype>
#include <cstring>

namespace {

// The first id of each kind within a colour, and how many pieces of the kind a side has.
struct KindSlots {
    int first;
    int count;
};

constexpr KindSlots kSlots[7] = {{0, 5}, {5, 2}, {7, 2}, {9, 2}, {11, 2}, {13, 2}, {15, 1}};

int KindOfLetter(char lower)
{
    switch (lower) {
    case 'p':
        return kPawn;
    case 'c':
        return kCannon;
    case 'n':
    case 'h':
        return kKnight;
    case 'r':
        return kRook;
    case 'b':
    case 'e':
        return kElephant;
    case 'a':
        return kAdvisor;
    case 'k':
        return kKing;
    default:
        return -1;
    }
}

} // namespace

bool ParseFen(const std::string& fen, PieceMap& map, bool& redToMove)
{
    PieceMap out;
    bool used[32] = {};
    int row = 0, column = 0;
    std::size_t i = 0;
    for (; i < fen.size() && fen[i] != ' '; ++i) {
        char ch = fen[i];
        if (ch == '/') {
            if (column != kColumns || ++row >= kRows)
                return false;
            column = 0;
        } else if (ch >= '1' && ch <= '9') {
            column += ch - '0';
            if (column > kColumns)
                return false;
        } else {
            int kind = KindOfLetter(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
            if (kind < 0 || column >= kColumns)
                return false;
            int base = std::isupper(static_cast<unsigned char>(ch)) ? 0 : 16;
            int id = -1;
            for (int k = 0; k < kSlots[kind].count && id < 0; ++k)
                if (!used[base + kSlots[kind].first + k])
                    id = base + kSlots[kind].first + k;
            if (id < 0)
                return false;
            used[id] = true;
            out.Set({row, column++}, static_cast<PieceId>(id));
        }
    }
    if (row != kRows - 1 || column != kColumns)
        return false;
    while (i < fen.size() && fen[i] == ' ')
        ++i;
    bool red = true;
    if (i < fen.size()) {
        char side = fen[i];
        if (side == 'w' || side == 'r')
            red = true;
        else if (side == 'b')
            red = false;
        else
            return false;
    }
    map = out;
    redToMove = red;
    return true;
}

std::string ToFen(const PieceMap& map, bool redToMove)
{
    static const char letters[] = "pcnrbak";
    std::string out;
    for (int r = 0; r < kRows; ++r) {
        int empty = 0;
        for (int c = 0; c < kColumns; ++c) {
            int p = map.Get(r, c);
            if (PieceKindOf(p) < 0) {  // empty, or no piece a FEN can name
                ++empty;
                continue;
            }
            if (empty)
                out += static_cast<char>('0' + empty);
            empty = 0;
            char ch = letters[PieceKindOf(p)];
            out += p < 16 ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
        }
        if (empty)
            out += static_cast<char>('0' + empty);
        if (r + 1 < kRows)
            out += '/';
    }
    out += redToMove ? " w" : " b";
    return out;
}
