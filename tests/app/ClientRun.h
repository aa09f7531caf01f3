// One run of the client end to end: the test game server, a loopback web server for the notices, and the test
// lobby, which starts the client probe (tests/app/probe) with its launch line. Everything is seen through the
// lobby's JSON lines: its own frames, and the probe's lines ("PROBE ...") as {"ev": "client", "line": ...}.
#pragma once

#include "PeerProcess.h"
#include "SiteListFile.h"
#include "TempFolder.h"

#include <sys/stat.h>

#include <cstdlib>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

struct ClientRunOptions {
    std::string serverScript = R"({"key": "000102030405060708090a0b0c0d0e0f", "catalogue": {"version": [6, 1]}})";
    std::string webScript = R"({"pages": {}})";
    int game = 23;
    int noticePeriod = 0;
    int serverPort = 0; // 0: the game server's
    bool startServer = true;
    std::vector<std::string> lobbyArgs;
    // With an advert: the room's advert base is the web server, and a platform folder of the run's own holds an
    // allowed-site list naming the web server (advertListed) or another host only.
    bool advert = false;
    bool advertListed = true;
};

class ClientRun
{
public:
    ClientRun() = default;
    ClientRun(const ClientRun&) = delete;
    ClientRun& operator=(const ClientRun&) = delete;
    ~ClientRun()
    {
        if (m_systemSet)
            unsetenv("QNBE_SYSTEM_DIR");
    }

    // Starts the peers and the client; false when a peer did not come up.
    bool Start(const ClientRunOptions& options)
    {
        chmod(m_folder.Path().c_str(), 0711);
        if (options.startServer &&
            !m_server.Start("tests/peer/gameserver.py", options.serverScript, {"--module", "catalogue"}, 60))
            return false;
        if (!m_web.Start("tests/peer/pageserver.py", options.webScript, {}, 60))
            return false;
        const int port = options.serverPort != 0 ? options.serverPort : m_server.Port();
        std::vector<std::string> args = {"--dir",           m_folder / "lobby",
                                         "--client",        std::string("[\"") + QNBE_CLIENT_PROBE + "\"]",
                                         "--port",          std::to_string(port),
                                         "--game",          std::to_string(options.game),
                                         "--notice-base",   "127.0.0.1:" + std::to_string(m_web.Port()),
                                         "--notice-period", std::to_string(options.noticePeriod),
                                         "--notice-room",   "7"};
        if (options.advert) {
            const std::string web = "127.0.0.1:" + std::to_string(m_web.Port());
            m_folder.Write("platform/Share/advert/domain.dat",
                           SiteListBytes({options.advertListed ? web : std::string("127.0.0.1:1")}));
            m_folder.Write("system/wmrh.ini", "[SYSTEM]\r\nExePath=" + (m_folder / "platform/ZareRavo.exe") + "\r\n");
            setenv("QNBE_SYSTEM_DIR", (m_folder / "system").c_str(), 1);
            m_systemSet = true;
            args.insert(args.end(), {"--advert-base", "http://" + web});
        }
        args.insert(args.end(), options.lobbyArgs.begin(), options.lobbyArgs.end());
        return m_lobby.Start("tests/peer/lobby.py", "", args, 50);
    }

    // Waits for a lobby line holding every part, after the last one found.
    bool Wait(std::initializer_list<std::string> parts, int timeoutMs = 8000)
    {
        return m_lobby.WaitFor(parts, timeoutMs, &m_from);
    }
    // Whether a line holding every part came at all (from the start), waiting up to timeoutMs.
    bool Seen(std::initializer_list<std::string> parts, int timeoutMs = 0)
    {
        std::size_t from = 0;
        return m_lobby.WaitFor(parts, timeoutMs, &from);
    }
    // A probe line's text as the lobby records it.
    static std::string Probe(const std::string& text) { return "\"line\": \"PROBE " + text; }

    // Asks the probe for what it shows; true once it answered.
    bool State() { return m_lobby.Control("client state") && Wait({Probe("state-end")}); }
    // Whether the last state holds a line of `kind` ("player", "chat", "box") that contains `text`.
    bool StateContains(const std::string& kind, const std::string& text)
    {
        const std::vector<std::string> lines = m_lobby.Lines();
        for (std::size_t i = m_from; i-- > 0;) {
            if (i + 1 != m_from && lines[i].find(Probe("state-end")) != std::string::npos)
                break;
            if (lines[i].find(Probe(kind + " ")) != std::string::npos && lines[i].find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    // Asks for the state until it holds a line of `kind` that contains `text` (up to timeoutMs).
    bool Eventually(const std::string& kind, const std::string& text, int timeoutMs = 6000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (!State())
                return false;
            if (StateContains(kind, text))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    // The lobby's last lines and the server's, for a failure's message.
    std::string Tail(std::size_t count = 25)
    {
        std::string text = "lobby:\n";
        const std::vector<std::string> lobby = m_lobby.Lines();
        for (std::size_t i = lobby.size() > count ? lobby.size() - count : 0; i < lobby.size(); ++i)
            text += lobby[i] + "\n";
        text += "server:\n";
        const std::vector<std::string> server = m_server.Lines();
        for (std::size_t i = server.size() > 8 ? server.size() - 8 : 0; i < server.size(); ++i)
            text += server[i].substr(0, 160) + "\n";
        return text;
    }

    PeerProcess& Lobby() { return m_lobby; }
    PeerProcess& Server() { return m_server; }
    PeerProcess& Web() { return m_web; }
    const TempFolder& Folder() const { return m_folder; }

private:
    TempFolder m_folder;
    PeerProcess m_server;
    PeerProcess m_web;
    PeerProcess m_lobby;
    std::size_t m_from = 0;
    bool m_systemSet = false;
};
