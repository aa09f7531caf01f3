// INI text from anywhere (the platform's files are shared with other programs): parse it, look keys up, write
// into it, and check that a written key reads back and that the other keys stay as they were.
#include "platform/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    IniFile ini;
    ini.SetText(text);
    const std::string before = ini.GetString("SYSTEM", "ExePath", "d");
    ini.GetInt("PROXY", "Port", 1080);
    IniFile copy;
    copy.SetText(ini.Text());
    if (copy.Text() != ini.Text())
        std::abort(); // what would be written reads back as the same lines
    if (ini.SetString("Fuzz", "Key", "value")) {
        if (ini.GetString("fuzz", "KEY", "") != "value")
            std::abort();
        if (ini.GetString("SYSTEM", "ExePath", "d") != before)
            std::abort();
        IniFile again;
        again.SetText(ini.Text());
        if (again.GetString("Fuzz", "Key", "") != "value")
            std::abort();
    }
    ini.DeleteKey("SYSTEM", "UniqueID");
    ini.DeleteSection("PROXY");
    return 0;
}
