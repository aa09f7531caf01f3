// Name resolution for outgoing connections, in place of gethostbyname. Tests replace it through a hook so that
// they resolve only numeric addresses and "localhost" and never ask a name server.
#pragma once

#include <netinet/in.h>

#include <functional>
#include <string>

// The IPv4 address of `host` (a dotted address or a name); false when it has none.
bool ResolveHostIPv4(const std::string& host, in_addr* out);

// Replaces the resolver; an empty function restores the system's.
void SetResolverHook(std::function<bool(const std::string&, in_addr*)> hook);

// A resolver for tests: numeric IPv4 addresses and "localhost" (127.0.0.1) only.
bool ResolveLoopbackOnly(const std::string& host, in_addr* out);
