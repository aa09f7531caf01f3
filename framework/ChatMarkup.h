// The chat mark-up: every line the chat shows is GBK text interleaved with tags in angle brackets that set the
// size, colour, font, effects and link target of the text after them and can insert numbered face images.
//
// A text is cut immediately before every "<". A piece that starts with "<" and holds a ">" begins with a tag (up
// to and including its first ">"); the rest of the piece is its text. Any other piece (the head before the first
// "<", a "<" without a ">" before the next "<") is text in the default format, "<" included. A tag always sets a
// complete format: what it does not give takes the default, nothing is inherited, so "<>" restores the default.
//
// Keys in a tag ("s=", "c=", "f=", "l=", "e=", "z=") are found at their first occurrence only, by plain byte search
// from the tag's start, and count only when the byte before them is a blank, "," or the "<". A value runs to the
// first "," after the key, or to the ">". "z=" reads the next three bytes as a number. Everything works on GBK
// bytes: the delimiters are never trail bytes, so cutting is safe, while the key search and the effect letters
// are byte-wise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The character format of one piece. Sizes are in twips (1/20 point); colours are COLORREF values
// (red + green * 256 + blue * 65536).
struct ChatFormat {
    static constexpr int kDefaultHeight = 180;
    int height = kDefaultHeight;
    std::uint32_t color = 0;
    std::string face; // GBK; the default face when constructed
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool link = false;

    ChatFormat();
    bool operator==(const ChatFormat&) const = default;
};

// The format of a piece together with its link target and sign flag: what the display keeps for every link text.
struct LinkFormat {
    ChatFormat format;
    std::string target; // GBK, at most kMaxTargetBytes bytes
    int sign = 0;       // 1 when the clicked address is to carry the user id and the lobby's sign

    bool operator==(const LinkFormat&) const = default;
};

// What a tag says: the format of the text after it and the face image to insert before that text.
struct MarkupTag {
    LinkFormat format;
    std::optional<int> face;
};

// One piece of a text, ready to be shown: an optional face image first, then the text in its format.
struct MarkupPiece {
    LinkFormat format;
    std::optional<int> face;
    std::string text; // GBK
};

namespace chat_markup {
// The default face, "宋体" in GBK.
const std::string& DefaultFace();
// Longest font face and link target kept (bytes, cut on a GBK character boundary).
constexpr std::size_t kMaxFaceBytes = 31;
constexpr std::size_t kMaxTargetBytes = 255;
// Face numbers a tag can name: "z=" reads three bytes.
constexpr int kMinFace = 0;
constexpr int kMaxFace = 999;
// Size ceiling of a fresh display.
constexpr int kDefaultSizeCeiling = 2000;
} // namespace chat_markup

// The pieces of a text as views into it: cut before every "<"; empty pieces are left out.
std::vector<std::string_view> SplitMarkupPieces(std::string_view text);

// Reads one tag ("<" ... ">"). Sizes above the ceiling are lowered to it; a size of 0 or less, which would show
// nothing, takes the default. The link effect is set only when links are allowed. Colours keep their low 24 bits.
// A face number outside kMinFace..kMaxFace (a negative one) inserts nothing.
MarkupTag ParseMarkupTag(std::string_view tag, int sizeCeiling, bool linksAllowed);

// One piece: its tag when it has one, its text, in the default format otherwise.
MarkupPiece ParseMarkupPiece(std::string_view piece, int sizeCeiling, bool linksAllowed);

// A whole text, piece by piece, as the display shows it.
std::vector<MarkupPiece> ParseMarkup(std::string_view text, int sizeCeiling, bool linksAllowed);

// Where the link texts a display has shown lead: the displayed text (GBK, compared byte for byte) to its format.
// Showing the same text again as a link replaces its entry. The table keeps the newest kMaxEntries texts, so a
// long stay cannot grow it without end; clearing the display does not empty it.
class ChatLinkTable
{
public:
    static constexpr std::size_t kMaxEntries = 1000;

    explicit ChatLinkTable(std::size_t maxEntries = kMaxEntries) : m_maxEntries(maxEntries == 0 ? 1 : maxEntries) {}

    void Store(const std::string& text, const LinkFormat& format);
    // The target stored for a displayed text and its sign flag; an empty text, and sign untouched, when the
    // table has no entry.
    std::string FindLink(const std::string& text, int& sign) const;
    const LinkFormat* Find(const std::string& text) const;
    std::size_t Size() const { return m_entries.size(); }

private:
    struct Entry {
        LinkFormat format;
        std::list<std::string>::iterator age;
    };
    std::size_t m_maxEntries;
    std::list<std::string> m_order; // oldest first
    std::unordered_map<std::string, Entry> m_entries;
};
