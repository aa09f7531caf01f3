/*
 * Lists network interfaces by reading small text files in one folder per interface.
 * ListEthernetAddresses takes the root folder under the lock, filters the entries, parses address
 * and index, and sorts the result. An entry that fails a test is left out without failing the
 * call; only a root that can't be opened gives false.
 */
#include "platform/MachineAddress.h"

#include "platform/Numbers.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {
std::mutex g_lock;
std::string g_root;

// A missing or unreadable file gives an empty line, which the callers treat as a failed test or as
// index 0.
std::string ReadLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

bool ParseMac(const std::string& text, std::array<unsigned char, 6>& out)
{
    unsigned v[6];
    char tail = 0;
    // The extra %c catches text after the sixth byte: 02:00:00:00:00:01 converts 6 items, but a
    // longer address also fills tail, makes it 7 and is refused.
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6)
        return false;
    for (int i = 0; i < 6; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<unsigned char>(v[i]);
    return true;
}
} // namespace

bool ListEthernetAddresses(std::vector<EthernetAddress>& out)
{
    out.clear();
    std::string root;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        root = g_root.empty() ? std::string("/sys/class/net") : g_root;
    }
    std::error_code ec;
    fs::directory_iterator it(root, ec), end;
    if (ec)
        return false;
    for (; it != end; it.increment(ec)) {
        if (ec)
            break;
        const fs::path dir = it->path();
        std::error_code e;
        if (ReadLine(dir / "type") != "1")
            continue;
        if (!fs::exists(dir / "device", e) || fs::exists(dir / "wireless", e) || fs::exists(dir / "phy80211", e))
            continue;
        EthernetAddress a;
        if (!ParseMac(ReadLine(dir / "address"), a.bytes))
            continue;
        a.name = dir.filename().string();
        a.index = ParseIntSaturated(ReadLine(dir / "ifindex"));
        out.push_back(a);
    }
    // Directory order isn't fixed, so the entries are sorted by index, with the name deciding
    // between equal ones.
    std::sort(out.begin(), out.end(), [](const EthernetAddress& x, const EthernetAddress& y) {
        return x.index != y.index ? x.index < y.index : x.name < y.name;
    });
    return true;
}

void SetNetClassRoot(const std::string& root)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_root = root;
}
