// Bytes as lower-case hex text, for comparing wire bytes in tests with readable failures.
#pragma once

#include <string>

// Two hex digits a byte; `Bytes` is any range of char or unsigned char (std::string, a byte vector).
template <typename Bytes> std::string HexText(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const auto b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
