// GBK text at the edge of the widgets: the system keeps GBK bytes, Qt shows QString.
#pragma once

#include <QString>

#include <string>
#include <string_view>

// The QString of GBK bytes (bytes that are no character become U+FFFD).
QString FromGbk(std::string_view gbk);

// The GBK bytes of a QString (characters GBK cannot hold become '?').
std::string ToGbk(const QString& text);
