#include "framework/ui/SkinFiles.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> NameParts(std::string_view relative)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : relative) {
        if (c == '/' || c == '\\') {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The entry of `folder` called `name`, exactly or else without regard to case; empty when there is none.
fs::path FindEntry(const fs::path& folder, const std::string& name)
{
    std::error_code ec;
    fs::path exact = folder / name;
    if (fs::exists(fs::symlink_status(exact, ec)))
        return exact;
    fs::path found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // The smallest matching name wins, so the answer does not depend on the order of the listing.
        if (SameIgnoringCase(entry, name) && (found.empty() || entry < found.filename().string()))
            found = it->path();
    }
    return found;
}

bool IsInside(const fs::path& inner, const fs::path& outer)
{
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue; // a trailing "/" of the folder
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

} // namespace

bool IsSafeSkinName(std::string_view relative)
{
    if (relative.empty() || relative.front() == '/' || relative.front() == '\\')
        return false;
    if (relative.size() >= 2 && relative[1] == ':')
        return false; // "C:..." of a skin written for Windows
    const std::vector<std::string> parts = NameParts(relative);
    if (parts.empty())
        return false;
    for (const std::string& part : parts) {
        if (part == "..")
            return false;
    }
    return true;
}

std::string ResolveSkinFile(const std::string& skinDir, std::string_view relative)
{
    if (skinDir.empty() || !IsSafeSkinName(relative))
        return {};
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::path(skinDir), ec);
    if (ec)
        return {};
    fs::path at = root;
    for (const std::string& part : NameParts(relative)) {
        if (part == ".")
            continue;
        at = FindEntry(at, part);
        if (at.empty())
            return {};
    }
    const fs::path real = fs::canonical(at, ec);
    if (ec || !IsInside(real, root) || !fs::is_regular_file(real, ec))
        return {};
    return at.string();
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
