/*
 * Pins down the reply text FApiDispatcher produces for a request line. The tests register
 * handlers, pass in a line and collect what reaches the reply callback, so they see how many
 * replies came as well as their text. Most replies are compared as whole strings, which makes key
 * order, escaping and error wording part of the contract. Handlers added with RegisterSync return
 * their result, while those added with Register get a reply function they may call at once, later,
 * twice or never.
 */
#include "KorvoEditorUi/Control/ApiDispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Collects only the replies sent before Handle returns. The callback refers to the local vector,
// so a command that answers later must be given a callback whose target lives on, as Late does
// further down.
std::vector<std::string> HandleAll(const FApiDispatcher& Dispatcher, const std::string& Line)
{
	std::vector<std::string> Replies;
	Dispatcher.Handle(Line, [&Replies](std::string Text) { Replies.push_back(std::move(Text)); });
	return Replies;
}

// Echoing the params lets a test see what the handler was given, for instance {} when a request
// has none.
FApiDispatcher MakeEchoDispatcher()
{
	FApiDispatcher Dispatcher;
	Dispatcher.RegisterSync("echo", "Returns its params.",
	                        [](const FOrderedJson& Params) { return FApiResult::Success(Params); });
	return Dispatcher;
}
} // namespace

TEST(ApiDispatcherTests, RequestLinesGetExactReplies)
{
	FApiDispatcher Dispatcher = MakeEchoDispatcher();
	Dispatcher.RegisterSync("bad_text", "",
	                        [](const FOrderedJson&)
	                        {
		                        // 0xFF can't occur in UTF-8 and 0xC3 lacks its second byte, so
		                        // each is expected as the replacement character EF BF BD. The
		                        // literal is split because "b" is a hex digit and would otherwise
		                        // join the \xFF escape.
		                        return FApiResult::Success(std::string("a\xFF"
		                                                               "b\xC3"));
	                        });
	Dispatcher.RegisterSync("fails", "", [](const FOrderedJson&) { return FApiResult::Failure("It did not work"); });
	const std::string NotObject = R"({"id":null,"ok":false,"error":"The request is not a JSON object"})";
	// Starts right after the id, so each case puts its own id text in front.
	const std::string CmdError =
	    R"("ok":false,"error":"The request needs a \"cmd\" string. Send {\"cmd\": \"help\"} for the commands"})";
	struct FCase
	{
		std::string Line;
		std::string Reply;
	};
	const std::vector<FCase> Cases = {
	    {"[1]", NotObject},
	    {"\"text\"", NotObject},
	    {"42", NotObject},
	    {R"({"cmd":"echo"} x)", NotObject},
	    {R"(/*c*/{"cmd":"echo"})", NotObject},
	    {R"({"cmd":"echo","params":{"a":1e400}})", NotObject},
	    {"{\"cmd\":\"echo\",\"params\":{\"a\":\"\xFF\"}}", NotObject},
	    {"{}", R"({"id":null,)" + CmdError},
	    {R"({"id":7,"cmd":3})", R"({"id":7,)" + CmdError},
	    {R"({"id":"x","cmd":null})", R"({"id":"x",)" + CmdError},
	    {R"({"id":1,"cmd":"Echo"})",
	     R"({"id":1,"ok":false,"error":"Unknown command 'Echo'. Send {\"cmd\": \"help\"} for the commands"})"},
	    {R"({"id":1,"cmd":"nope","params":[]})",
	     R"({"id":1,"ok":false,"error":"Unknown command 'nope'. Send {\"cmd\": \"help\"} for the commands"})"},
	    {R"({"id":1,"cmd":"echo","params":[]})", R"({"id":1,"ok":false,"error":"\"params\" must be an object"})"},
	    // Numbers and strings come back in their own text, so a client finds its reply by the id it
	    // sent, whatever the id's size; other values as they were read.
	    {R"({"id":1e2,"cmd":"echo"})", R"({"id":1e2,"ok":true,"result":{}})"},
	    {R"({"id":36893488147419103232,"cmd":"echo"})", R"({"id":36893488147419103232,"ok":true,"result":{}})"},
	    {R"({"id":-1.50E+400,"cmd":"echo"})", R"({"id":-1.50E+400,"ok":true,"result":{}})"},
	    {R"({"id":1e400,"cmd":3})", R"({"id":1e400,)" + CmdError},
	    {R"({ "\u0069d" : -0 , "cmd":"echo"})", R"({"id":-0,"ok":true,"result":{}})"},
	    {R"({"id":"\u00e9\"[","cmd":"echo"})", R"({"id":"\u00e9\"[","ok":true,"result":{}})"},
	    {R"({"id":1,"cmd":"echo","id":2e999})", R"({"id":2e999,"ok":true,"result":{}})"},
	    {R"({"idx":5,"cmd":"echo","params":{"id":6}})", R"({"id":null,"ok":true,"result":{"id":6}})"},
	    {R"({"\u0169d":5,"cmd":"echo"})", R"({"id":null,"ok":true,"result":{}})"},
	    {R"({"id":01,"cmd":"echo"})", NotObject},
	    {R"({"id":1.,"cmd":"echo"})", NotObject},
	    {R"({"id":1e,"cmd":"echo"})", NotObject},
	    {R"({"id":-,"cmd":"echo"})", NotObject},
	    {R"({"id":1e400 x,"cmd":"echo"})", NotObject},
	    {R"({"id":[1e400],"cmd":"echo"})", NotObject},
	    {R"({"cmd":"echo","params":null,"id":null})", R"({"id":null,"ok":true,"result":{}})"},
	    {R"({"id":[1,{"b":true}],"cmd":"echo","params":{"z":1,"a":"é"}})",
	     R"({"id":[1,{"b":true}],"ok":true,"result":{"z":1,"a":"é"}})"},
	    {R"({"id":false,"cmd":"bad_text"})", "{\"id\":false,\"ok\":true,\"result\":\"a\xEF\xBF\xBD"
	                                         "b\xEF\xBF\xBD\"}"},
	    {R"({"id":2,"cmd":"fails"})", R"({"id":2,"ok":false,"error":"It did not work"})"},
	};
	for (const FCase& Case : Cases)
	{
		const std::vector<std::string> Replies = HandleAll(Dispatcher, Case.Line);
		// Stops the test on a wrong count, since the next check reads element 0.
		ASSERT_EQ(Replies.size(), 1u) << Case.Line;
		EXPECT_EQ(Replies[0], Case.Reply) << Case.Line;
	}
}

TEST(ApiDispatcherTests, HelpListsCommandsByNameWithTheirDescriptions)
{
	FApiDispatcher Dispatcher = MakeEchoDispatcher();
	Dispatcher.RegisterSync("a_first", "First.", [](const FOrderedJson&) { return FApiResult::Success(nullptr); });
	// Registering a name again replaces its handler and description; the list below must show
	// "echo" once.
	Dispatcher.RegisterSync("echo", "Replaced.", [](const FOrderedJson&) { return FApiResult::Success(nullptr); });
	// Names sort by byte value, and 'Z' (90) comes before 'a' (97).
	Dispatcher.RegisterSync("Zed", "Upper case sorts first.",
	                        [](const FOrderedJson&) { return FApiResult::Success(nullptr); });
	// The connection rules are compared word for word, figures included, such as 4194304 bytes for
	// 4 MiB (4 * 1024 * 1024). Whoever changes that text has to change it here as well.
	EXPECT_EQ(HandleAll(Dispatcher, R"({"id":1,"cmd":"help"})").at(0),
	          R"({"id":1,"ok":true,"result":{"commands":[{"name":"Zed","description":"Upper case sorts first."},)"
	          R"({"name":"a_first","description":"First."},{"name":"echo","description":"Replaced."},)"
	          R"({"name":"help","description":"Lists every command with a short description."}],)"
	          R"("connections":"A client that has not read, 10 s later, all that had reached its own socket may )"
	          R"(be cut, however its replies were written and however far its buffers grow (a byte read now and )"
	          R"(then is no catching up). Otherwise a client is never cut off while its command runs, while it )"
	          R"(reads its reply (some of it at least every 10 s), while its request line arrives at 64 KiB/s or )"
	          R"(faster (over the last 2 s; a younger line is not judged), or, before it begins a line, within 10 )"
	          R"(s of connecting or of its last reply. When all 16 connections are taken, a newcomer gets the )"
	          R"(place of the client idle longest beyond 10 s, else of the client that has left what reached it )"
	          R"(unread longest beyond 10 s, else of the slowest request line below 64 KiB/s; otherwise up to 16 )"
	          R"(newcomers wait 0.25 s for a place, and those whose wait ends and any more are refused at once )"
	          R"((\"Too many connections\"). A request line may take 10 s plus 1 s for every 64 KiB of its size )"
	          R"(and may hold 4 MiB (4194304 bytes) before its line feed; a longer one is refused (\"Request line )"
	          R"(is too long\"). A client that is cut or refused is sent the reason first, unless it left its )"
	          R"(reply unread, and is read on for a moment, so that its writes are not met by a reset; while 32 )"
	          R"(such clients are read on, the next is closed at once, and if it is still writing then, a reset )"
	          R"(may reach it before it reads why. A connection whose first line looks like HTTP, or that comes )"
	          R"(from another user or from a socket no process holds any more (a client that closed it, not one )"
	          R"(that only shut down its sending side, before the editor could see who owns it), is closed )"
	          R"(without a reason line. A client may connect from an IPv4 socket or from an IPv6 one through )"
	          R"(::ffff:127.0.0.1; ::1 is not served."}})");
	// The built-in help is an ordinary entry that can be replaced; the reply then holds just the
	// new handler's result, without the connection text.
	Dispatcher.RegisterSync("help", "Mine.", [](const FOrderedJson&) { return FApiResult::Success(1); });
	EXPECT_EQ(HandleAll(Dispatcher, R"({"cmd":"help"})").at(0), R"({"id":null,"ok":true,"result":1})");
}

TEST(ApiDispatcherTests, OnlyTheFirstAnswerOfACommandIsWritten)
{
	FApiDispatcher Dispatcher;
	// Holds the reply function after its handler has returned, so the test can answer when it
	// chooses.
	FApiReplyFunction Kept;
	Dispatcher.Register("twice", "",
	                    [](const FOrderedJson&, FApiReplyFunction Reply)
	                    {
		                    Reply(FApiResult::Success(1));
		                    Reply(FApiResult::Success(2));
	                    });
	Dispatcher.Register("never", "", [](const FOrderedJson&, FApiReplyFunction) {});
	Dispatcher.Register("later", "", [&Kept](const FOrderedJson&, FApiReplyFunction Reply) { Kept = Reply; });
	EXPECT_EQ(HandleAll(Dispatcher, R"({"id":1,"cmd":"twice"})"),
	          std::vector<std::string>{R"({"id":1,"ok":true,"result":1})"});
	// The dispatcher adds no answer of its own for a silent handler; the time limit on replies is
	// set on the server.
	EXPECT_TRUE(HandleAll(Dispatcher, R"({"id":1,"cmd":"never"})").empty());

	std::vector<std::string> Late;
	Dispatcher.Handle(R"({"id":"s","cmd":"later"})", [&Late](std::string Text) { Late.push_back(std::move(Text)); });
	EXPECT_TRUE(Late.empty());
	// Copies share one answered state: the answer through Copy uses it up, so the 4 sent through
	// the original is dropped.
	FApiReplyFunction Copy = Kept;
	Copy(FApiResult::Success(3));
	Kept(FApiResult::Success(4));
	EXPECT_EQ(Late, std::vector<std::string>{R"({"id":"s","ok":true,"result":3})"});

	// HandleImmediate has to return a text, so a handler that hasn't replied by the time it
	// returns counts as a failure.
	EXPECT_EQ(Dispatcher.HandleImmediate(R"({"id":9,"cmd":"later"})"),
	          R"({"id":9,"ok":false,"error":"The command does not answer at once"})");
	// An id too large for a double must keep its own text on this path too.
	EXPECT_EQ(Dispatcher.HandleImmediate(R"({"id":9e999,"cmd":"later"})"),
	          R"({"id":9e999,"ok":false,"error":"The command does not answer at once"})");
	// Kept now belongs to the 9e999 request, whose call has already returned its failure. A late
	// answer must not reach into that finished call.
	Kept(FApiResult::Success(5));
	EXPECT_EQ(Dispatcher.HandleImmediate(R"({"id":9,"cmd":"twice"})"), R"({"id":9,"ok":true,"result":1})");
}

TEST(ApiDispatcherTests, ThrowingHandlerAnswersAFailureWithTheRequestId)
{
	FApiDispatcher Dispatcher;
	// The return type is spelled out because a lambda that only throws would be deduced to return
	// void.
	Dispatcher.RegisterSync("throws", "",
	                        [](const FOrderedJson&) -> FApiResult { throw std::runtime_error("disk on fire"); });
	// An int isn't a std::exception and has no message, so this takes the path with the fixed
	// "unknown error" text.
	Dispatcher.RegisterSync("throws_int", "", [](const FOrderedJson&) -> FApiResult { throw 5; });
	EXPECT_EQ(HandleAll(Dispatcher, R"({"id":4,"cmd":"throws"})"),
	          std::vector<std::string>{R"({"id":4,"ok":false,"error":"The command 'throws' failed: disk on fire"})"});
	EXPECT_EQ(HandleAll(Dispatcher, R"({"id":5,"cmd":"throws_int"})"),
	          std::vector<std::string>{
	              R"({"id":5,"ok":false,"error":"The command 'throws_int' failed with an unknown error"})"});
}

TEST(ApiDispatcherTests, DeeplyNestedRequestsAreRefusedBeforeParsing)
{
	const FApiDispatcher Dispatcher = MakeEchoDispatcher();
	// The id is null even for a request that has one: the depth is checked before parsing, so no
	// id has been read yet.
	const std::string Refusal = R"({"id":null,"ok":false,"error":"The request is nested more than 64 levels deep"})";
	// Nested deeply enough that a parser recursing once per level could run out of stack.
	const std::string Deep = R"({"id":)" + std::string(100000, '[') + std::string(100000, ']') + R"(,"cmd":"echo"})";
	EXPECT_EQ(HandleAll(Dispatcher, Deep).at(0), Refusal);
	// Not valid JSON either, but the nesting error must win, which shows that the depth scan
	// doesn't depend on the brackets being closed.
	const std::string Unclosed = std::string(2000000, '{');
	EXPECT_EQ(HandleAll(Dispatcher, Unclosed).at(0), Refusal);

	// Brackets inside strings are text, and 63 levels of params below the request object pass.
	const std::string Allowed =
	    R"({"cmd":"echo","params":{"a":)" + std::string(62, '[') + std::string(62, ']') +
	    R"(,"s":"[[[[\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["}})";
	// The request object, params and 62 arrays make 64 levels, exactly the limit. The escaped
	// quote in "s" is there to catch a scan that takes it for the end of the string and counts the
	// brackets after it.
	EXPECT_NE(HandleAll(Dispatcher, Allowed).at(0).find(R"("ok":true)"), std::string::npos);
	// The outer object and the two arrays make 3; "b" reaches only 2, and the braces in its string
	// must not lower the count.
	EXPECT_EQ(MeasureJsonDepth(R"({"a":[[]],"b":{"c":"}}}"}})", 64), 3u);
}
