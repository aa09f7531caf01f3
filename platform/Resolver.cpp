/*
 * Turns a host name into one IPv4 address. ResolveHostIPv4 asks the hook if there is one, then
 * tries the text as a numeric address, and only then does a name lookup, which may block.
 */
#include "platform/Resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <strings.h>

#include <cstring>
#include <mutex>

namespace {
std::mutex g_lock;
std::function<bool(const std::string&, in_addr*)> g_hook;
}  // namespace

bool ResolveHostIPv4(const std::string& host, in_addr* out)
{
    if (!out || host.empty())
        return false;
    std::function<bool(const std::string&, in_addr*)> hook;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Copied out so that a slow hook doesn't hold the lock.
        hook = g_hook;
    }
    if (hook)
        return hook(host, out);
    if (inet_pton(AF_INET, host.c_str(), out) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list)
        return false;
    bool found = false;
    // The first IPv4 entry wins; the others are ignored.
    for (addrinfo* a = list; a; a = a->ai_next)
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            std::memcpy(out, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, sizeof(in_addr));
            found = true;
            break;
        }
    freeaddrinfo(list);
    return found;
}

void SetResolverHook(std::function<bool(const std::string&, in_addr*)> hook)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_hook = std::move(hook);
}

// Never does a name lookup: "localhost" in any letter case gives the loopback address, any numeric
// IPv4 address is taken as it stands, and other names fail. The signature fits SetResolverHook.
bool ResolveLoopbackOnly(const std::string& host, in_addr* out)
{
    if (!out)
        return false;
    if (strcasecmp(host.c_str(), "localhost") == 0)
        return inet_pton(AF_INET, "127.0.0.1", out) == 1;
    return inet_pton(AF_INET, host.c_str(), out) == 1;
}
