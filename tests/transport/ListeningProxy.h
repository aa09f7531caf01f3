// ListeningProxy: a proxy socket that runs a listen through its proxy by hand and records what it is told (the
// listening address, the accepted connection, the failed step), for the tests against the test peer and the
// real daemons.
#pragma once

#include "ProxyFixtures.h"
#include "transport/CProxySocket.h"

#include <cstdint>

namespace proxytest {

class ListeningProxy : public CProxySocket
{
public:
    int listening = 0, accepted = 0, failed = 0;
    int failedOperation = PROXYOP_NONE;
    std::uint32_t address = 0; // network order
    std::uint16_t port = 0;    // network order

    // Creates the socket and asks the proxy of `type` on 127.0.0.1:proxyPort to listen for a connection from
    // 127.0.0.1; false when either fails.
    bool StartListen(int type, unsigned short proxyPort)
    {
        if (!Create())
            return false;
        SetProxy(type, "127.0.0.1", proxyPort);
        return ListenViaProxy(LoopbackAddress()) == 1;
    }

    // Polls in steps of 20 ms, at most `rounds` times, until `counter` or `failed` is no longer zero.
    void PollUntil(const int& counter, int rounds)
    {
        for (int i = 0; i < rounds && counter == 0 && failed == 0; ++i)
            PollOnce(20);
    }

    void OnAccept(int) override { ++accepted; }
    void OnProxyFailed(int operation) override
    {
        ++failed;
        failedOperation = operation;
    }
    void OnProxyListening(std::uint32_t a, std::uint16_t p) override
    {
        ++listening;
        address = a;
        port = p;
    }
};

} // namespace proxytest
