// The launch line: the fields the lobby puts on the client's command line, separated by "|" and usually enclosed
// in double quotes. In order: game id, server host, room id, lobby window, lobby value, user id, table, chair,
// looker-on flag (all required), then relaunched flag, window title, server port, room option bits A, room option
// bits B and a further room value (optional). The relaunch line writes all fifteen in the same form.
#pragma once

#include "framework/RoomRecords.h"

#include <string>
#include <string_view>

// Most fields split from a launch line; those behind the fifteenth are ignored.
inline constexpr std::size_t kLaunchFieldLimit = 30;

// Fields a usable launch line must hold.
inline constexpr std::size_t kLaunchRequiredFields = 9;

// Reads a launch line: a line beginning with a double quote loses its first and its last character (a lone quote
// leaves nothing). Returns the number of fields (at most kLaunchFieldLimit). When there are at least nine, the
// launch record and the command-line fields of the room record are set: numbers as atoi reads them but
// saturated, texts cut to their fields without splitting a character, absent optional fields at their defaults
// (relaunched 0, empty title, `defaultPort`, option bits 0), and a port of 0 replaced by `defaultPort`. With fewer
// fields nothing is changed.
std::size_t ParseLaunchLine(std::string_view line, int defaultPort, LaunchInfo& launch, RoomInfo& room);

// The relaunch line of the current place: all fifteen fields in double quotes, the looker-on field written as 0
// and the relaunched field as 1.
std::string FormatRelaunchLine(const LaunchInfo& launch, const RoomInfo& room);
