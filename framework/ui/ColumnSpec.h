// The text form of a list's columns: fields separated by "|", three per column in column order: title (GBK),
// width in pixels, format (0 left, 1 right, 2 centred). "用户名|140|0|级别|60|0|". At most kMaxFields fields
// are read; an incomplete last triple is ignored; width and format are read as leading integers (text that is no
// number reads as 0).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

struct ColumnDef {
    std::string title; // GBK
    int width = 0;
    int format = LVCFMT_LEFT;
};

constexpr std::size_t kMaxColumnSpecFields = 1024;

// The columns of a spec.
std::vector<ColumnDef> ParseColumnSpec(std::string_view spec);
