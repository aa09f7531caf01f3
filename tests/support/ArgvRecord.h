// Reading what tests/support/ArgvRecorder.cpp wrote: the child's arguments, its command line as the client reads
// it, and its open descriptors.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

struct ArgvRecord {
    std::vector<std::string> argv;
    std::string commandLine; // GetCommandLine() in the child
    std::string fds;         // "0,1,2," in directory order
};

// Waits up to `timeout` for the file to appear and reads it; false when it did not appear in time or is malformed.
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
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t nul; (nul = all.find('\0', start)) != std::string::npos; start = nul + 1)
        fields.push_back(all.substr(start, nul - start));
    if (fields.empty())
        return false;
    const std::size_t argc = static_cast<std::size_t>(std::atoi(fields[0].c_str()));
    if (fields.size() != argc + 3)
        return false;
    out.argv.assign(fields.begin() + 1, fields.begin() + 1 + static_cast<std::ptrdiff_t>(argc));
    out.commandLine = fields[argc + 1];
    out.fds = fields[argc + 2];
    return true;
}
