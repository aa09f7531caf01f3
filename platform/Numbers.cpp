/*
 * Reads an optional sign and digits up to the first other character, holding the value at the int
 * limit as it goes.
 */
#include "platform/Numbers.h"

#include <climits>

int ParseIntSaturated(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    // The negative limit is one larger, 2147483648, which only long long can hold here. Clamping
    // after each digit keeps the next multiplication far inside its range, so "-99999999999" ends
    // as INT_MIN.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit)
            value = limit; // further digits keep it at the limit
    }
    return negative ? static_cast<int>(-value) : static_cast<int>(value);
}
