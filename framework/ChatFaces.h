// The face images (emoticons) of the chat: files "<n>.bmp" in the face folder ("Share/Image/face/" in the
// platform folder) and their tooltips in "face.ini" beside them (section "Remark", key the face number).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chat_faces {
// Faces the picker offers: numbers 1..999 (face 0 is the system notice's; a tag can name at most three digits).
constexpr int kFirstOffered = 1;
constexpr int kLastOffered = 999;
// Most faces the picker shows.
constexpr std::size_t kMaxOffered = 256;
// Longest tooltip kept (bytes, cut on a GBK character boundary).
constexpr std::size_t kMaxTipBytes = 253;
} // namespace chat_faces

// The image file of a face: "<folder><n>.bmp"; the folder ends in "/". Empty without a folder.
std::string FaceImagePath(const std::string& folder, int number);

// The number of a face file name: digits and ".bmp" (any letter case) only, value 1..999; none otherwise
// ("12a.bmp", "0.bmp", "07.bmp", "1000.bmp", "+5.bmp").
std::optional<int> ParseFaceFileName(std::string_view name);

// The faces the picker offers from a folder: regular files named as ParseFaceFileName accepts, in increasing
// number, at most kMaxOffered. Empty for a missing folder.
std::vector<int> ListOfferedFaces(const std::string& folder);

// The tooltip of a face from "face.ini" in the folder (GBK), empty when absent.
std::string ReadFaceTip(const std::string& folder, int number);
