// Reading what tests/support/ArgvRecorder.cpp wrote: the child's arguments and open descriptors.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

struct ArgvRecord {
    std::vector<std::string> argv;
    std::string fds;  // "0,1,2," in directory order
};

// Waits up to `timeout` for the file to appear and reads it; false when it did not appear in time.
inline bool WaitForArgvRecord(const std::string& path, ArgvRecord& out,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t fd = all.rfind("fd:");
    if (fd == std::string::npos)
        return false;
    out.fds = all.substr(fd + 3);
    out.argv.clear();
    std::size_t start = 0;
    while (start < fd) {
        std::size_t nul = all.find('\0', start);
        out.argv.push_back(all.substr(start, nul - start));
        start = nul + 1;
    }
    return true;
}
