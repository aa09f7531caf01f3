// CBase64Codec: base64 of RFC 4648 (alphabet A-Z a-z 0-9 + /, "=" as the fill character), used by the proxy
// socket for HTTP Basic credentials.
//
// The encoders write the standard form; the text encoder also breaks it into lines of 72 characters, each ended
// by CR LF. The decoders are lenient about layout and strict about content: they skip TAB, LF, CR and blanks, stop
// at the first "=", and fail with an empty output on any other character outside the alphabet or on input that
// ends inside a group of four. The decode table (one byte per character code: 0-63 for the alphabet, 254 for the
// characters skipped, 255 for the rest) is built on first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CBase64Codec
{
public:
    static constexpr std::size_t kLineLength = 72; // characters per line of Base64EncodeText
    static constexpr std::uint8_t kSkip = 254;     // decode-table mark of a character that is skipped
    static constexpr std::uint8_t kInvalid = 255;  // decode-table mark of a character outside the alphabet

    CBase64Codec() = default;

    // Fills the decode table.
    virtual void BuildDecodeTable();
    virtual ~CBase64Codec();

    // Decodes base64 text into `bytes` (replacing their content): 1 on success, 0 with `bytes` empty when the
    // text holds a character outside the alphabet or ends inside a group.
    virtual int Base64DecodeText(const std::string& text, std::vector<std::uint8_t>& bytes);
    // The same for base64 characters held in a byte array.
    virtual int Base64DecodeBytes(const std::vector<std::uint8_t>& characters, std::vector<std::uint8_t>& bytes);
    // Encodes `bytes` as text with a CR LF after every line of 72 characters. Always 1.
    virtual int Base64EncodeText(const std::vector<std::uint8_t>& bytes, std::string& text);
    // Encodes `bytes` as characters in a byte array, without line breaks. Always 1.
    virtual int Base64EncodeBytes(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& characters);

    // The decode-table entry of a character code (builds the table when needed).
    std::uint8_t DecodeValue(unsigned char c);

private:
    int Decode(const std::uint8_t* input, std::size_t n, std::vector<std::uint8_t>& bytes);

    std::uint8_t m_decode[256] = {}; // entry 0 stays 0 until the table is built
};
