// Chat text from anywhere (other players' chat reaches every display): cut it into pieces, read every tag, keep the
// link texts in a small table. The first byte picks the size ceiling and whether links are allowed. Whatever the
// bytes, the pieces put back together are the text, every format stays inside its bounds and every cut field
// ends on a GBK character boundary.
#include "framework/ChatMarkup.h"
#include "platform/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
bool EndsOnCharacter(const std::string& text)
{
    return GbkCutLength(text.data(), text.size(), text.size()) == text.size();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int ceilings[] = {300, 3000, 2000, 1, 0, -5, 180, 100000};
    const int ceiling = ceilings[data[0] & 7];
    const bool links = (data[0] & 8) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::string joined;
    for (const std::string_view piece : SplitMarkupPieces(text)) {
        if (piece.empty())
            std::abort();
        joined += piece;
    }
    if (joined != text)
        std::abort();

    static ChatLinkTable table(64);
    for (const MarkupPiece& piece : ParseMarkup(text, ceiling, links)) {
        const ChatFormat& f = piece.format.format;
        if (f.height <= 0 || (f.height > ceiling && f.height != ChatFormat::kDefaultHeight))
            std::abort();
        if (f.color > 0xFFFFFFu || (f.link && !links))
            std::abort();
        if (f.face.size() > chat_markup::kMaxFaceBytes || piece.format.target.size() > chat_markup::kMaxTargetBytes)
            std::abort();
        if (!EndsOnCharacter(f.face) || !EndsOnCharacter(piece.format.target))
            std::abort();
        if (piece.face && (*piece.face < chat_markup::kMinFace || *piece.face > chat_markup::kMaxFace))
            std::abort();
        if (piece.text.size() > text.size() || text.find(piece.text) == std::string_view::npos)
            std::abort();
        if (f.link) {
            table.Store(piece.text, piece.format);
            int sign = -1;
            if (table.FindLink(piece.text, sign) != piece.format.target || sign != piece.format.sign)
                std::abort();
        }
    }
    if (table.Size() > 64)
        std::abort();
    return 0;
}
