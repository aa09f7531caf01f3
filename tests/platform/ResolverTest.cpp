#include "platform/Resolver.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

TEST(Resolver, LoopbackOnlyHookResolvesNumbersAndLocalhost)
{
    SetResolverHook(ResolveLoopbackOnly);
    in_addr a{};
    ASSERT_TRUE(ResolveHostIPv4("localhost", &a));
    EXPECT_EQ(a.s_addr, htonl(0x7F000001));
    ASSERT_TRUE(ResolveHostIPv4("127.0.0.5", &a));
    EXPECT_EQ(a.s_addr, htonl(0x7F000005));
    EXPECT_FALSE(ResolveHostIPv4("game.example", &a));
    EXPECT_FALSE(ResolveHostIPv4("", &a));
    SetResolverHook({});
    ASSERT_TRUE(ResolveHostIPv4("10.1.2.3", &a));  // numeric: no lookup, no traffic
}
