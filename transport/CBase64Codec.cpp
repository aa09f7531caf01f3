/*
 * Converts between bytes and base64 characters, with one shared routine for each direction behind
 * the public methods. Encode is a template, so the same grouping code appends to a string or to a
 * byte vector. Decode looks characters up through DecodeValue, which fills the object's table on
 * first use, and collects four 6-bit values before it emits three bytes. Both directions clear the
 * destination before reading the source, so the two must be separate objects.
 */
#include "transport/CBase64Codec.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Appends the base64 form of n bytes; with lineBreaks, CR LF after every group that completes a line.
template <typename Out> void Encode(const std::uint8_t* in, std::size_t n, bool lineBreaks, Out& out)
{
    std::size_t column = 0;
    auto group = [&](char a, char b, char c, char d) {
        out.push_back(static_cast<typename Out::value_type>(a));
        out.push_back(static_cast<typename Out::value_type>(b));
        out.push_back(static_cast<typename Out::value_type>(c));
        out.push_back(static_cast<typename Out::value_type>(d));
        column += 4;
        // Equality is enough because column grows by 4 and the line length is a multiple of 4. A
        // last line that is shorter gets no CR LF, while one that is exactly full does.
        if (lineBreaks && column == CBase64Codec::kLineLength) {
            out.push_back('\r');
            out.push_back('\n');
            column = 0;
        }
    };
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const std::uint8_t b0 = in[i], b1 = in[i + 1], b2 = in[i + 2];
        // Three bytes are cut into four 6-bit indexes: 0x4D 0x61 0x6E gives 19, 22, 5 and 46,
        // which is "TWFu".
        group(kAlphabet[b0 >> 2], kAlphabet[((b0 & 3) << 4) | (b1 >> 4)], kAlphabet[((b1 & 15) << 2) | (b2 >> 6)],
              kAlphabet[b2 & 63]);
    }
    // Leftover bits are padded with zeros on the right: 0x4D alone gives 19 and 16, "TQ==", and
    // 0x4D 0x61 gives 19, 22 and 4, "TWE=".
    if (n - i == 1) {
        const std::uint8_t b0 = in[i];
        group(kAlphabet[b0 >> 2], kAlphabet[(b0 & 3) << 4], '=', '=');
    } else if (n - i == 2) {
        const std::uint8_t b0 = in[i], b1 = in[i + 1];
        group(kAlphabet[b0 >> 2], kAlphabet[((b0 & 3) << 4) | (b1 >> 4)], kAlphabet[(b1 & 15) << 2], '=');
    }
}

} // namespace

CBase64Codec::~CBase64Codec() = default;

void CBase64Codec::BuildDecodeTable()
{
    // Everything is marked invalid first, and the two later loops overwrite the exceptions. This
    // also makes entry 0 non-zero, which is how DecodeValue knows that the table is built. The
    // fill character stays invalid here, since Decode handles it before the lookup.
    for (int c = 0; c < 256; ++c)
        m_decode[c] = kInvalid;
    for (int v = 0; v < 64; ++v)
        m_decode[static_cast<unsigned char>(kAlphabet[v])] = static_cast<std::uint8_t>(v);
    for (unsigned char c : {'\t', '\n', '\r', ' '})
        m_decode[c] = kSkip;
}

std::uint8_t CBase64Codec::DecodeValue(unsigned char c)
{
    if (m_decode[0] == 0)
        BuildDecodeTable();
    return m_decode[c];
}

int CBase64Codec::Decode(const std::uint8_t* input, std::size_t n, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    std::uint8_t group[4];
    int have = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = input[i];
        if (c == '=') {
            // The fill ends the data: a group cut after two or three characters still yields its whole bytes.
            if (have >= 2)
                bytes.push_back(static_cast<std::uint8_t>((group[0] << 2) | (group[1] >> 4)));
            if (have == 3)
                bytes.push_back(static_cast<std::uint8_t>((group[1] << 4) | (group[2] >> 2)));
            return 1;
        }
        const std::uint8_t v = DecodeValue(c);
        // Skipped characters leave the group untouched, so a line break may fall inside a group.
        if (v == kSkip)
            continue;
        if (v == kInvalid) {
            bytes.clear();
            return 0;
        }
        group[have++] = v;
        if (have == 4) {
            // The casts drop the bits that already went into the previous byte. For 19, 22, 5 and
            // 46 the second byte is 352 | 1, cut to 0x61.
            bytes.push_back(static_cast<std::uint8_t>((group[0] << 2) | (group[1] >> 4)));
            bytes.push_back(static_cast<std::uint8_t>((group[1] << 4) | (group[2] >> 2)));
            bytes.push_back(static_cast<std::uint8_t>((group[2] << 6) | group[3]));
            have = 0;
        }
    }
    // Without a fill character the input has to end on a group boundary. Empty input does, and
    // succeeds with no bytes.
    if (have != 0) {
        bytes.clear();
        return 0;
    }
    return 1;
}

int CBase64Codec::Base64DecodeText(const std::string& text, std::vector<std::uint8_t>& bytes)
{
    return Decode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), bytes);
}

int CBase64Codec::Base64DecodeBytes(const std::vector<std::uint8_t>& characters, std::vector<std::uint8_t>& bytes)
{
    return Decode(characters.data(), characters.size(), bytes);
}

int CBase64Codec::Base64EncodeText(const std::vector<std::uint8_t>& bytes, std::string& text)
{
    text.clear();
    // 54 bytes fill one line of 72 characters, hence 2 more for each 54. For 55 bytes this
    // reserves 72 + 2 + 4 = 78, exactly what is written.
    text.reserve(bytes.size() / 3 * 4 + bytes.size() / 54 * 2 + 4);
    Encode(bytes.data(), bytes.size(), true, text);
    return 1;
}

int CBase64Codec::Base64EncodeBytes(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& characters)
{
    characters.clear();
    characters.reserve(bytes.size() / 3 * 4 + 4);
    Encode(bytes.data(), bytes.size(), false, characters);
    return 1;
}
