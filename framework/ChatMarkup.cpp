/*
 * Turns chat mark-up into pieces of text that each have a format and perhaps a face. ParseMarkup
 * cuts the text before every "<" and reads the tag at the head of each piece; formats start from
 * the default every time, so nothing carries over from one piece to the next. ChatLinkTable
 * separately remembers the format stored for a link's text, and drops the entry stored longest ago
 * when it is full.
 */
#include "framework/ChatMarkup.h"

#include "platform/Numbers.h"
#include "platform/Text.h"

namespace {

// Where a key's value starts in the tag, or none when the key is absent or its first occurrence does not follow a
// blank, "," or the "<" (later occurrences are never tried).
std::optional<std::size_t> FindKey(std::string_view tag, std::string_view key)
{
    // In "<size=5,e=b>" the first "e=" is inside "size=", so no effects are found.
    const std::size_t at = tag.find(key);
    if (at == std::string_view::npos || at == 0)
        return std::nullopt;
    const char before = tag[at - 1];
    if (before != ' ' && before != ',' && before != '<')
        return std::nullopt;
    return at + key.size();
}

// The value of a key: up to the first "," after it, or to the ">" that ends the tag.
std::optional<std::string_view> KeyValue(std::string_view tag, std::string_view key)
{
    const std::optional<std::size_t> start = FindKey(tag, key);
    if (!start)
        return std::nullopt;
    // In "<c=255,e=b>" the colour runs from 3 to the comma at 6; the effects start at 9 and, with
    // no comma left, end at 10 before the ">".
    std::size_t end = tag.find(',', *start);
    if (end == std::string_view::npos)
        end = tag.size() - 1; // the closing ">"
    if (end < *start)
        return std::string_view();
    return tag.substr(*start, end - *start);
}

} // namespace

const std::string& chat_markup::DefaultFace()
{
    return Gbk(u8"宋体");
}

ChatFormat::ChatFormat() : face(chat_markup::DefaultFace()) {}

// "ab<c=1>cd<>e" gives "ab", "<c=1>cd" and "<>e". The views point into `text`, which must outlive
// them.
std::vector<std::string_view> SplitMarkupPieces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t cut = 0;
    std::size_t at = text.find('<');
    while (at != std::string_view::npos) {
        if (at > cut)
            pieces.push_back(text.substr(cut, at - cut));
        cut = at;
        at = text.find('<', at + 1);
    }
    if (cut < text.size())
        pieces.push_back(text.substr(cut));
    return pieces;
}

MarkupTag ParseMarkupTag(std::string_view tag, int sizeCeiling, bool linksAllowed)
{
    MarkupTag result;
    ChatFormat& format = result.format.format;
    if (tag.size() < 2 || tag.front() != '<' || tag.back() != '>')
        return result;

    if (const auto size = KeyValue(tag, "s=")) {
        int height = ParseIntSaturated(*size);
        if (height > sizeCeiling)
            height = sizeCeiling;
        // The ceiling is applied first; a height of 0 or below, from the tag or the ceiling,
        // becomes the default.
        format.height = height > 0 ? height : ChatFormat::kDefaultHeight;
    }
    // The mask keeps the three colour bytes, so a value saturated at 2147483647 becomes white.
    if (const auto color = KeyValue(tag, "c="))
        format.color = static_cast<std::uint32_t>(ParseIntSaturated(*color)) & 0xFFFFFFu;
    if (const auto face = KeyValue(tag, "f="))
        format.face = GbkCut(*face, chat_markup::kMaxFaceBytes);
    if (const auto target = KeyValue(tag, "l="))
        result.format.target = GbkCut(*target, chat_markup::kMaxTargetBytes);
    if (const auto effects = KeyValue(tag, "e=")) {
        for (const char letter : *effects) {
            switch (letter) {
            case 'u':
                format.underline = true;
                break;
            case 'b':
                format.bold = true;
                break;
            case 'i':
                format.italic = true;
                break;
            case 'l':
                // Without permission the letter is ignored, though a target from "l=" is still
                // kept.
                format.link = linksAllowed;
                break;
            case 'p':
                result.format.sign = 1;
                break;
            default:
                break;
            }
        }
    }
    // Takes three characters regardless of commas: "z=1234" gives 123. A number out of range
    // leaves the face unset.
    if (const auto start = FindKey(tag, "z=")) {
        const int number = ParseIntSaturated(tag.substr(*start, 3));
        if (number >= chat_markup::kMinFace && number <= chat_markup::kMaxFace)
            result.face = number;
    }
    return result;
}

MarkupPiece ParseMarkupPiece(std::string_view piece, int sizeCeiling, bool linksAllowed)
{
    MarkupPiece result;
    // A "<" with no ">" in its piece is shown as plain text. Searching bytes is sound because GBK
    // trail bytes start at 0x40, above ">".
    const std::size_t close = piece.find('>');
    if (!piece.empty() && piece.front() == '<' && close != std::string_view::npos) {
        MarkupTag tag = ParseMarkupTag(piece.substr(0, close + 1), sizeCeiling, linksAllowed);
        result.format = std::move(tag.format);
        result.face = tag.face;
        result.text = std::string(piece.substr(close + 1));
    } else {
        result.text = std::string(piece);
    }
    return result;
}

std::vector<MarkupPiece> ParseMarkup(std::string_view text, int sizeCeiling, bool linksAllowed)
{
    std::vector<MarkupPiece> pieces;
    for (const std::string_view piece : SplitMarkupPieces(text))
        pieces.push_back(ParseMarkupPiece(piece, sizeCeiling, linksAllowed));
    return pieces;
}

void ChatLinkTable::Store(const std::string& text, const LinkFormat& format)
{
    const auto found = m_entries.find(text);
    if (found != m_entries.end()) {
        found->second.format = format;
        // Moves the node to the young end; splicing keeps the iterator in `age` valid.
        m_order.splice(m_order.end(), m_order, found->second.age);
        return;
    }
    // Room is made before inserting, so the limit is never exceeded. It must be at least 1, or the
    // loop would reach an empty list.
    while (m_entries.size() >= m_maxEntries) {
        // The map entry goes first, while the list still holds its key.
        m_entries.erase(m_order.front());
        m_order.pop_front();
    }
    m_order.push_back(text);
    m_entries.emplace(text, Entry{format, std::prev(m_order.end())});
}

const LinkFormat* ChatLinkTable::Find(const std::string& text) const
{
    const auto found = m_entries.find(text);
    // Looking up does not renew an entry's age. Use the pointer only until the next Store, which
    // may drop or overwrite the entry.
    return found == m_entries.end() ? nullptr : &found->second.format;
}

std::string ChatLinkTable::FindLink(const std::string& text, int& sign) const
{
    const LinkFormat* format = Find(text);
    // `sign` is left as the caller set it when the text is unknown.
    if (!format)
        return std::string();
    sign = format->sign;
    return format->target;
}
