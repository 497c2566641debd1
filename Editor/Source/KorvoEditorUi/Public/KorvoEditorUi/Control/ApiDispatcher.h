#pragma once

// The control protocol's core: a table of named commands that turns one request line
// ({"id": any, "cmd": name, "params": object}) into a call of the command's handler, and the
// handler's FApiResult into one compact reply line ({"id", "ok", "result" | "error"}). An id
// that is a number or a string goes back in the request's own text (36893488147419103232 and
// 1e400 stay as written), any other id as it was read. It knows nothing of sockets or threads:
// the control server hands it lines on the main thread.
// Handlers may answer during Handle or later (the reply function may outlive Handle and the
// client); the first answer wins and later ones are dropped. An exception that escapes a
// handler becomes a failure reply carrying the request's id. Main thread only; no locks.

#include "KorvoCore/FormatVersion.h"
#include "KorvoCore/JsonObjectReader.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Requests nested deeper than this are refused before anything parses, copies or prints them,
// so a line of a million brackets cannot exhaust the stack of the recursive JSON copies.
inline constexpr std::size_t ApiMaxRequestDepth = 64;

struct FApiResult
{
	bool bOk = false;
	FOrderedJson Result;
	std::string Error;

	static FApiResult Success(FOrderedJson Value);
	static FApiResult Failure(std::string Message);
};

struct FApiCommandInfo
{
	std::string Name;
	std::string Description;
};

using FApiReplyFunction = std::function<void(FApiResult)>;
using FApiHandler = std::function<void(const FOrderedJson& Params, FApiReplyFunction Reply)>;
using FApiSyncHandler = std::function<FApiResult(const FOrderedJson& Params)>;

class FApiDispatcher
{
public:
	struct FCommand
	{
		std::string Description;
		FApiHandler Handler;
	};

	// Ordered by byte-wise name comparison, which is the order "help" lists.
	std::map<std::string, FCommand, std::less<>> Commands;

	// Registers "help", which lists the commands and states the rule by which the endpoint keeps
	// its connections (ApiConnectionRule.h).
	FApiDispatcher();

	// Replaces a command of the same name.
	void Register(std::string Name, std::string Description, FApiHandler Handler);
	// For commands that answer at once.
	void RegisterSync(std::string Name, std::string Description, FApiSyncHandler Function);

	// Callback receives the reply text without a line feed: exactly once before Handle returns
	// for a refused line, at most once (now or later) for a line that reaches a command.
	void Handle(std::string_view Line, const std::function<void(std::string)>& Callback) const;
	// The reply when the command answered during Handle; otherwise a failure with id null
	// saying it does not answer at once (its later answer is dropped).
	std::string HandleImmediate(std::string_view Line) const;
	std::vector<FApiCommandInfo> GetCommands() const;
};

// A reply line with "id" null and the message: the server's own replies.
std::string MakeApiErrorLine(std::string_view Message);
