// GBK text helpers. The system keeps every text that crosses the wire, the lobby link or a record file as GBK
// bytes (code page 936) in std::string; these helpers convert at the edges and cut fixed-width fields without
// splitting a double-byte character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// True for a byte that opens a GBK double-byte character (0x81-0xFE).
inline bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// UTF-8 from GBK bytes; bytes that are no GBK character become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

// GBK bytes from UTF-8; characters GBK cannot hold (and invalid UTF-8) become '?'.
std::string Utf8ToGbk(std::string_view utf8);

// The GBK bytes of a UTF-8 literal, converted once and cached for the process: Gbk(u8"两").
const std::string& Gbk(const char8_t* utf8);

// Length of the longest prefix of text[0..len) of at most maxBytes bytes that ends on a character boundary.
// A lead byte whose trail byte is missing counts as a character of its own.
std::size_t GbkCutLength(const char* text, std::size_t len, std::size_t maxBytes);

// Text cut to at most maxBytes bytes without splitting a character.
std::string GbkCut(std::string_view text, std::size_t maxBytes);

// UTF-8 text (a file name) cut to at most maxBytes bytes without splitting a character.
std::string Utf8Cut(std::string_view text, std::size_t maxBytes);

// Copies text into a fixed field of fieldSize bytes: at most fieldSize-1 bytes cut on a character boundary,
// then NUL up to the end of the field. Nothing happens when fieldSize is 0.
void GbkCopyField(char* field, std::size_t fieldSize, std::string_view text);

// The text held by a fixed field: the bytes up to the first NUL, or the whole field when it has none.
std::string FieldText(const char* field, std::size_t fieldSize);
