// Reading numbers from text the way the C runtime's atoi does, without its undefined overflow.
#pragma once

#include <string_view>

// The leading decimal number of a text (leading white space and an optional sign allowed), saturated to
// INT_MIN/INT_MAX instead of overflowing, as the Windows C runtime answers; 0 when the text does not start with
// a number.
int ParseIntSaturated(std::string_view text);
