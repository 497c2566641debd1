#include "KorvoEditorUi/Control/TcpSocket.h"

#include "Control/ControlTestClient.h"

#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/SyscallFilter.h"

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace
{
// A listener of the socket layer and the first connection it accepts; both closed at the end.
struct FAcceptedConnection
{
	FAcceptedConnection()
	{
		std::string Error;
		Listener = KorvoTcp::Listen(0, Port, Error);
		EXPECT_NE(Listener, KorvoTcp::InvalidSocket) << Error;
	}
	~FAcceptedConnection()
	{
		KorvoTcp::Close(Accepted);
		KorvoTcp::Close(Listener);
	}
	FAcceptedConnection(const FAcceptedConnection&) = delete;
	FAcceptedConnection& operator=(const FAcceptedConnection&) = delete;

	// False when no client was waiting within the time.
	bool Accept()
	{
		Accepted = KorvoTcp::Accept(Listener, 30000);
		return Accepted != KorvoTcp::InvalidSocket;
	}

	KorvoTcp::FSocket Listener = KorvoTcp::InvalidSocket;
	KorvoTcp::FSocket Accepted = KorvoTcp::InvalidSocket;
	std::uint16_t Port = 0;
};

const std::vector<KorvoTcp::EPeerTable> Tables = {KorvoTcp::EPeerTable::SocketDiagnostics,
                                                  KorvoTcp::EPeerTable::TextTables};

const char* NameTable(KorvoTcp::EPeerTable Table)
{
	return Table == KorvoTcp::EPeerTable::SocketDiagnostics ? "socket diagnostics" : "text tables";
}

// From here on this process is refused every netlink socket, as on a kernel without socket
// diagnostics; false when the refusal could not be set up.
bool RefuseNetlinkSockets()
{
	sock_filter Filter[] = {
	    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
	    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 0, 3),
	    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
	    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_NETLINK, 0, 1),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAFNOSUPPORT),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	};
	return InstallSyscallFilter(Filter);
}

// In a child refused netlink sockets: exits 0 when the owner of a tool's end is this user, 2
// when the refusal could not be set up, 1 otherwise.
[[noreturn]] void FindOwnerWithoutSocketDiagnostics()
{
	if (!RefuseNetlinkSockets() || ::socket(AF_NETLINK, SOCK_DGRAM, 0) >= 0)
	{
		EndDeathTestChild(2);
	}
	FAcceptedConnection Connection;
	FControlTestClient Tool(Connection.Port, 30000);
	const bool bFound = Tool.IsConnected() && Connection.Accept() &&
	                    KorvoTcp::FindPeerOwner(Connection.Accepted) == std::optional<std::uint32_t>(::geteuid());
	EndDeathTestChild(bFound ? 0 : 1);
}
} // namespace

// Where the kernel has no socket diagnostics, the owner of a tool's end comes from the text
// tables, so the endpoint still serves the user's own tools.
TEST(TcpSocketTests, WithoutSocketDiagnosticsTheOwnerComesFromTheTextTables)
{
	EXPECT_EXIT(FindOwnerWithoutSocketDiagnostics(), ::testing::ExitedWithCode(0), "");
}

// However a tool of this user connects, and whether or not it has shut down its sending side, its
// end is found in either table under this user, and what it was sent waits in its own socket until
// it reads it.
TEST(TcpSocketTests, PeersAreFoundThroughEitherTableHoweverTheToolConnects)
{
	struct FCase
	{
		const char* Name;
		EClientSocket Kind;
		bool bHalfClosed;
	};
	const std::vector<FCase> Cases = {
	    {"an IPv4 socket", EClientSocket::Ipv4, false},
	    {"an IPv4 socket that shut down its sending side", EClientSocket::Ipv4, true},
	    {"an IPv6 socket through ::ffff:127.0.0.1", EClientSocket::MappedIpv6, false},
	    {"an IPv6 socket through ::ffff:127.0.0.1 that shut down its sending side", EClientSocket::MappedIpv6, true},
	};
	const std::string Reply = "{\"id\":1}\n";
	for (const FCase& Case : Cases)
	{
		for (const KorvoTcp::EPeerTable Table : Tables)
		{
			SCOPED_TRACE(std::string(Case.Name) + " through the " + NameTable(Table));
			FAcceptedConnection Connection;
			FControlTestClient Tool(Connection.Port, 30000, Case.Kind);
			ASSERT_TRUE(Tool.IsConnected());
			ASSERT_TRUE(Connection.Accept());
			if (Case.bHalfClosed)
			{
				Tool.ShutdownSending();
				char Byte = 0;
				// The end of the stream has come: the tool's end has begun to close.
				ASSERT_TRUE(WaitForEvent([&] { return KorvoTcp::Receive(Connection.Accepted, &Byte, 1, 20) < 0; }));
			}
			EXPECT_EQ(KorvoTcp::FindPeerOwner(Connection.Accepted), std::optional<std::uint32_t>(::geteuid()));
			ASSERT_TRUE(KorvoTcp::SendAll(Connection.Accepted, Reply.data(), Reply.size()));
			std::optional<KorvoTcp::FPeerSocket> Peer;
			EXPECT_TRUE(WaitForEvent(
			    [&]
			    {
				    Peer = KorvoTcp::FindPeerSocket(Connection.Accepted, Table);
				    return Peer && Peer->UnreadBytes == Reply.size();
			    }))
			    << "the reply never waited in the tool's socket";
			ASSERT_TRUE(Peer.has_value());
			EXPECT_EQ(Peer->Uid, ::geteuid());
			EXPECT_NE(Peer->Inode, 0u);
			const auto Unread = [&]
			{
				return KorvoTcp::CountUnreadBytes(Connection.Accepted);
			};
			EXPECT_TRUE(WaitForEvent(
			    [&] { return Unread() && Unread()->InOurQueue == 0 && Unread()->InPeerQueue == Reply.size(); }));
			std::string Line;
			EXPECT_TRUE(Tool.ReadLine(Line));
			EXPECT_TRUE(WaitForEvent(
			    [&]
			    {
				    Peer = KorvoTcp::FindPeerSocket(Connection.Accepted, Table);
				    return Peer && Peer->UnreadBytes == 0;
			    }))
			    << "what the tool read still counts as unread";
		}
	}
}

// A tool that sent and closed before the accept: no process holds its end any more, and the
// table's owner of such a socket (root, on many kernels) says nothing of who sent the bytes.
TEST(TcpSocketTests, APeerThatNoProcessHoldsAnyMoreHasNoOwner)
{
	for (const KorvoTcp::EPeerTable Table : Tables)
	{
		SCOPED_TRACE(NameTable(Table));
		FAcceptedConnection Connection;
		{
			FControlTestClient Gone(Connection.Port);
			ASSERT_TRUE(Gone.Send("{\"id\":1,\"cmd\":\"ping\"}\n"));
		}
		ASSERT_TRUE(Connection.Accept());
		const std::optional<KorvoTcp::FPeerSocket> Peer = KorvoTcp::FindPeerSocket(Connection.Accepted, Table);
		ASSERT_TRUE(Peer.has_value()) << "the closing end is still listed";
		EXPECT_EQ(Peer->Inode, 0u);
		EXPECT_EQ(KorvoTcp::FindPeerOwner(Connection.Accepted), std::nullopt);
	}
}
