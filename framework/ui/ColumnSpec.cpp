#include "framework/ui/ColumnSpec.h"

#include "framework/TextUtils.h"

#include <climits>

namespace {

// The leading decimal number of a text, as atoi reads it (blanks and a sign allowed, saturated).
int LeadingInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace

std::vector<ColumnDef> ParseColumnSpec(std::string_view spec)
{
    const std::vector<std::string_view> fields = SplitFields(spec, kMaxColumnSpecFields);
    std::vector<ColumnDef> columns;
    columns.reserve(fields.size() / 3);
    for (std::size_t i = 0; i + 2 < fields.size(); i += 3)
        columns.push_back({std::string(fields[i]), LeadingInt(fields[i + 1]), LeadingInt(fields[i + 2])});
    return columns;
}
