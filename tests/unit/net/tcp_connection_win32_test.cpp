/*
 * Checks host name resolving, the details kept about this machine when Winsock starts, and the
 * socket errors of a failed connection. The tests use loopback and dotted addresses. winsock2.h is
 * included first because windows.h could otherwise bring in the older, conflicting winsock.h.
 */
#include <winsock2.h>

#include "net/tcp_connection.h"

#include <gtest/gtest.h>

namespace {

TEST(Resolver, LoopbackAndDottedNamesNeedNoLookup) {
    struct Case {
        const char* name;
        const char* address;
    } cases[] = {{"localhost", "127.0.0.1"}, {"LOCALHOST", "127.0.0.1"}, {"10.1.2.3", "10.1.2.3"}};
    for (const Case& c : cases) {
        uint32_t address = 0;
        // Starts at -1 to show that success writes 0.
        int error = -1;
        EXPECT_EQ(ResolveHostName(String(c.name), address, &error), 0) << c.name;
        EXPECT_EQ(error, 0);
        EXPECT_EQ(address, uint32_t(inet_addr(c.address))) << c.name;
    }
}

TEST(Resolver, StartUpRemembersThisMachine) {
    ASSERT_TRUE(StartWinsock());
    const LocalHost& local = LocalHostInfo();
    EXPECT_FALSE(local.name.IsEmpty());
    EXPECT_LT(local.name.Len(), 100);
    EXPECT_LT(local.fullName.Find(" "), 0);
}

TEST(TcpConnection, RefusedAndUnconnectedFailWithTheSocketError) {
    TcpConnection connection;
    EXPECT_FALSE(connection.Connect(inet_addr("127.0.0.1"), 1, 0, 5000));
    EXPECT_EQ(connection.LastError(), WSAECONNREFUSED);
    char byte;
    // Receiving without a connection replaces the earlier refusal as the last error.
    EXPECT_EQ(connection.ReceiveSome(&byte, 1, 10), TcpConnection::kFailed);
    EXPECT_EQ(connection.LastError(), WSAENOTCONN);
}

}  // namespace
