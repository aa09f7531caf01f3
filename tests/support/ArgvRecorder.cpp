// A small program that tests start as a child process. It writes to the file named by $QNBE_ARGV_FILE, as fields
// each ended by a NUL byte: the number of arguments, the arguments, the command line as the client reads it
// (GetCommandLine), and the numbers of its open file descriptors ("0,1,2,"). It writes through a temporary file
// and a rename, so a test that sees the file sees all of it.
#include "platform/Process.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* target = std::getenv("QNBE_ARGV_FILE");
    if (!target || !*target)
        return 2;
    std::string fds;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.' || std::atoi(e->d_name) == dirfd(dir))
                continue;
            fds += e->d_name;
            fds += ',';
        }
        closedir(dir);
    }
    std::string out = std::to_string(argc);
    out += '\0';
    for (int i = 0; i < argc; ++i) {
        out += argv[i];
        out += '\0';
    }
    out += GetCommandLine();
    out += '\0';
    out += fds;
    out += '\0';
    const std::string tmp = std::string(target) + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return 3;
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    return std::rename(tmp.c_str(), target) == 0 ? 0 : 4;
}
