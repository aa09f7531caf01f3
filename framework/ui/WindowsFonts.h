// The Windows font faces the system names ("宋体" in chat mark-up and fonts, "黑体", "楷体" ...) mapped onto the CJK
// fonts installed here, so text asked for in them comes out in a crisp Chinese font instead of a fallback chosen
// character by character.
#pragma once

#include <QString>

// Registers the substitutes with QFont once per process (later calls do nothing). Needs a QGuiApplication.
void SubstituteWindowsFonts();

// The installed family text in the given Windows face is drawn with (the face itself when it is installed).
QString ResolvedFontFamily(const QString& face);
