/*
 * Translates between face numbers and the files of a face folder. ListOfferedFaces passes each
 * file name through ParseFaceFileName and returns the accepted numbers, which FaceImagePath and
 * ReadFaceTip turn back into an image path and a tooltip. No state is kept, so each call looks at
 * the folder again.
 */
#include "framework/ChatFaces.h"

#include "platform/IniFile.h"
#include "platform/Text.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

std::string FaceImagePath(const std::string& folder, int number)
{
    if (folder.empty())
        return std::string();
    return folder + std::to_string(number) + ".bmp";
}

std::optional<int> ParseFaceFileName(std::string_view name)
{
    constexpr std::string_view kExt = ".bmp";
    // "Not longer than the extension" also rules out a bare ".bmp", so `digits` holds at least one
    // character when front() is read.
    if (name.size() <= kExt.size())
        return std::nullopt;
    const std::string_view digits = name.substr(0, name.size() - kExt.size());
    const std::string_view ext = name.substr(digits.size());
    for (std::size_t i = 0; i < kExt.size(); ++i) {
        const char c = ext[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kExt[i])
            return std::nullopt;
    }
    // The display loads "%d.bmp", so a leading zero names a file it would never show.
    if (digits.size() > 3 || digits.front() == '0')
        return std::nullopt;
    // With three characters at most, the sum cannot overflow.
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number < chat_faces::kFirstOffered || number > chat_faces::kLastOffered)
        return std::nullopt;
    return number;
}

std::vector<int> ListOfferedFaces(const std::string& folder)
{
    std::vector<int> faces;
    if (folder.empty())
        return faces;
    // With an error code, a missing folder ends in an empty list and not in an exception.
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        return faces;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        const std::optional<int> number = ParseFaceFileName(it->path().filename().string());
        // Separate from `ec`, so an entry whose type cannot be read is skipped without ending the
        // walk.
        std::error_code typeError;
        if (number && it->is_regular_file(typeError))
            faces.push_back(*number);
    }
    std::sort(faces.begin(), faces.end());
    // Where file names are case-sensitive, "12.bmp" and "12.BMP" both give 12.
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    // Cut after sorting, so the lowest numbers stay.
    if (faces.size() > chat_faces::kMaxOffered)
        faces.resize(chat_faces::kMaxOffered);
    return faces;
}

std::string ReadFaceTip(const std::string& folder, int number)
{
    if (folder.empty())
        return std::string();
    const std::string tip = GetPrivateProfileString("Remark", std::to_string(number), "", folder + "face.ini");
    return GbkCut(tip, chat_faces::kMaxTipBytes);
}
