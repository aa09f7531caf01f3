// Resident memory and time to the first page of a window holding an HTML pane, with the pane's web view created
// (a page loaded from a loopback web server) and without (the pane's placeholder only, the engine never started).
// Each iteration starts this program again as a child in one of the two modes and times it from its start until
// it reports; the child reports the resident memory of itself and of the engine's helper processes it started.
#include "PeerProcess.h"
#include "TempFolder.h"
#include "framework/ui/html/CHtmlCtrl.h"

#include <QApplication>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string g_self;
std::string g_pageUrl;

// VmRSS of one process in KiB (0 when gone).
long RssKib(const std::string& pid)
{
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// The resident memory of the process and all its descendants, in KiB.
long TreeRssKib(const std::string& pid)
{
    long total = RssKib(pid);
    DIR* tasks = opendir(("/proc/" + pid + "/task").c_str());
    if (!tasks)
        return total;
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream children("/proc/" + pid + "/task/" + task->d_name + "/children");
        std::string child;
        while (children >> child)
            total += TreeRssKib(child);
    }
    closedir(tasks);
    return total;
}

// The child: a window with the pane; with a page when `url` is given. Prints "REPORT <rss KiB>" when done.
int RunChild(int argc, char** argv, const char* url)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    CHtmlCtrl pane;
    pane.resize(400, 300);
    pane.show();
    if (!QTest::qWaitForWindowExposed(&pane))
        return 1;
    if (url) {
        bool finished = false;
        pane.Navigate(url);
        QObject::connect(pane.GetBrowser()->page(), &QWebEnginePage::loadFinished, &pane,
                         [&](bool) { finished = true; });
        for (int i = 0; i < 1000 && !finished; ++i)
            QTest::qWait(10);
        if (!finished)
            return 1;
    }
    QApplication::processEvents();
    std::printf("REPORT %ld\n", TreeRssKib("self"));
    std::fflush(stdout);
    return 0;
}

// Starts the program with the arguments (no shell) and reads its report; false when it gave none.
bool RunAndRead(std::vector<std::string> args, long* rss)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    bool reported = false;
    if (rc == 0) {
        FILE* from = fdopen(out[0], "r");
        char line[256] = {};
        while (from && std::fgets(line, sizeof line, from)) {
            if (std::strncmp(line, "REPORT ", 7) == 0) {
                reported = true;
                *rss = std::atol(line + 7);
                break;
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (from)
            std::fclose(from);
        else
            close(out[0]);
    } else {
        close(out[0]);
    }
    return reported;
}

void Measure(benchmark::State& state, bool withBrowser)
{
    long rss = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> args = {g_self, "--child"};
        if (withBrowser)
            args.push_back(g_pageUrl);
        long reportedRss = -1;
        const bool reported = RunAndRead(args, &reportedRss);
        const auto end = std::chrono::steady_clock::now();
        rss = reportedRss;
        if (!reported) {
            state.SkipWithError("the child did not report");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["rss_mib"] = static_cast<double>(rss) / 1024.0;
}

void BM_WindowWithPanePlaceholder(benchmark::State& state)
{
    Measure(state, false);
}
void BM_WindowWithPageInWebView(benchmark::State& state)
{
    Measure(state, true);
}

BENCHMARK(BM_WindowWithPanePlaceholder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WindowWithPageInWebView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv, argc >= 3 ? argv[2] : nullptr);
    g_self = "/proc/self/exe";
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) > 0)
        g_self = self;

    TempFolder root;
    root.Write("index.html", "<html><body style='background:#f6ead0'><h1>象棋</h1><p>advert</p></body></html>");
    PeerProcess server;
    if (!server.Start("tests/peer/webserver.py", "", {"--root", root.Path()}, 600)) {
        std::fprintf(stderr, "the web server did not start\n");
        return 1;
    }
    g_pageUrl = "http://127.0.0.1:" + std::to_string(server.Port()) + "/index.html";

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
