#include "KorvoEditorUi/Control/ApiDispatcher.h"

#include "Control/ApiRequestId.h"
#include "KorvoCore/JsonObjectReader.h"
#include "KorvoEditorUi/Control/ApiConnectionRule.h"

#include <fmt/format.h>

#include <exception>
#include <memory>
#include <utility>

FApiResult FApiResult::Success(FOrderedJson Value)
{
	FApiResult Result;
	Result.bOk = true;
	Result.Result = std::move(Value);
	return Result;
}

FApiResult FApiResult::Failure(std::string Message)
{
	FApiResult Result;
	Result.Error = std::move(Message);
	return Result;
}

namespace
{
std::string WriteCompact(const FOrderedJson& Value)
{
	// Raw UTF-8 out, and any invalid sequence a handler put into a string becomes U+FFFD
	// instead of an exception: a reply never fails because of its content.
	return Value.dump(-1, ' ', false, FOrderedJson::error_handler_t::replace);
}

// IdText is the id as the reply writes it, already JSON.
std::string MakeResponse(std::string_view IdText, const FApiResult& Result)
{
	std::string Reply = "{\"id\":";
	Reply.append(IdText);
	if (Result.bOk)
	{
		Reply.append(",\"ok\":true,\"result\":").append(WriteCompact(Result.Result));
	}
	else
	{
		Reply.append(",\"ok\":false,\"error\":").append(WriteCompact(FOrderedJson(Result.Error)));
	}
	Reply.push_back('}');
	return Reply;
}

void Refuse(std::string_view IdText, std::string Message, const std::function<void(std::string)>& Callback)
{
	Callback(MakeResponse(IdText, FApiResult::Failure(std::move(Message))));
}

// Parses a request line into OutRequest (discarded when it is no JSON text) and gives its id as
// the reply writes it: a number or string in the request's own text, so a client matches its reply
// by the id it sent whatever its size; any other value as parsed; null when there is none.
std::string ReadRequest(std::string_view Line, FOrderedJson& OutRequest)
{
	const std::optional<FApiIdToken> Token = FindApiRequestId(Line);
	if (Token && Token->Kind == EApiIdKind::Number)
	{
		// The parser sees a plain 0 in the id's place, so a number it cannot hold (1e400) does not
		// refuse the request; the scan has already checked the number's grammar.
		std::string Parsed;
		Parsed.reserve(Line.size());
		Parsed.append(Line.substr(0, Token->Offset)).append("0").append(Line.substr(Token->Offset + Token->Size));
		ParseOrderedJsonText(Parsed, OutRequest);
	}
	else
	{
		ParseOrderedJsonText(Line, OutRequest);
	}
	if (OutRequest.is_discarded() || !OutRequest.is_object())
	{
		return "null";
	}
	if (Token && Token->Kind != EApiIdKind::Other)
	{
		return std::string(Line.substr(Token->Offset, Token->Size));
	}
	const auto IdIt = OutRequest.find("id");
	return IdIt != OutRequest.end() ? WriteCompact(*IdIt) : "null";
}

// The id of a request too deep to parse whole, as ReadRequest would give it: its own text when it
// is a number, or when it parses on its own; null otherwise.
std::string ReadIdOfDeepRequest(std::string_view Line)
{
	const std::optional<FApiIdToken> Token = FindApiRequestId(Line);
	if (!Token)
	{
		return "null";
	}
	const std::string_view Text = Line.substr(Token->Offset, Token->Size);
	if (Token->Kind == EApiIdKind::Number)
	{
		return std::string(Text);
	}
	FOrderedJson Id;
	if (MeasureJsonDepth(Text, ApiMaxRequestDepth) > ApiMaxRequestDepth || !ParseOrderedJsonText(Text, Id))
	{
		return "null";
	}
	return Token->Kind == EApiIdKind::String ? std::string(Text) : WriteCompact(Id);
}
} // namespace

std::string MakeApiErrorLine(std::string_view Message)
{
	return MakeResponse("null", FApiResult::Failure(std::string(Message)));
}

FApiDispatcher::FApiDispatcher()
{
	RegisterSync("help", "Lists every command with a short description.",
	             [this](const FOrderedJson&)
	             {
		             FOrderedJson List = FOrderedJson::array();
		             for (const FApiCommandInfo& Info : GetCommands())
		             {
			             FOrderedJson Entry = FOrderedJson::object();
			             Entry["name"] = Info.Name;
			             Entry["description"] = Info.Description;
			             List.push_back(std::move(Entry));
		             }
		             FOrderedJson Result = FOrderedJson::object();
		             Result["commands"] = std::move(List);
		             Result["connections"] = DescribeApiConnectionRule(FApiConnectionLimits{});
		             return FApiResult::Success(std::move(Result));
	             });
}

void FApiDispatcher::Register(std::string Name, std::string Description, FApiHandler Handler)
{
	FCommand& Command = Commands[std::move(Name)];
	Command.Description = std::move(Description);
	Command.Handler = std::move(Handler);
}

void FApiDispatcher::RegisterSync(std::string Name, std::string Description, FApiSyncHandler Function)
{
	Register(std::move(Name), std::move(Description),
	         [Function = std::move(Function)](const FOrderedJson& Params, FApiReplyFunction Reply)
	         { Reply(Function(Params)); });
}

void FApiDispatcher::Handle(std::string_view Line, const std::function<void(std::string)>& Callback) const
{
	if (MeasureJsonDepth(Line, ApiMaxRequestDepth) > ApiMaxRequestDepth)
	{
		Refuse(ReadIdOfDeepRequest(Line),
		       fmt::format("The request is nested more than {} levels deep", ApiMaxRequestDepth), Callback);
		return;
	}
	FOrderedJson Request;
	const std::string Id = ReadRequest(Line, Request);
	if (Request.is_discarded() || !Request.is_object())
	{
		Refuse("null", "The request is not a JSON object", Callback);
		return;
	}
	const auto CmdIt = Request.find("cmd");
	if (CmdIt == Request.end() || !CmdIt->is_string())
	{
		Refuse(Id, "The request needs a \"cmd\" string. Send {\"cmd\": \"help\"} for the commands", Callback);
		return;
	}
	const std::string& Name = CmdIt->get_ref<const std::string&>();
	const auto Command = Commands.find(Name);
	if (Command == Commands.end())
	{
		Refuse(Id, "Unknown command '" + Name + "'. Send {\"cmd\": \"help\"} for the commands", Callback);
		return;
	}
	FOrderedJson Params = FOrderedJson::object();
	const auto ParamsIt = Request.find("params");
	if (ParamsIt != Request.end() && !ParamsIt->is_null())
	{
		if (!ParamsIt->is_object())
		{
			Refuse(Id, "\"params\" must be an object", Callback);
			return;
		}
		Params = *ParamsIt;
	}

	// Shared by every copy of the reply function, so only the first answer is written.
	auto bAnswered = std::make_shared<bool>(false);
	FApiReplyFunction Reply = [Id, Callback, bAnswered](FApiResult Result)
	{
		if (*bAnswered)
		{
			return;
		}
		*bAnswered = true;
		Callback(MakeResponse(Id, Result));
	};
	try
	{
		Command->second.Handler(Params, Reply);
	}
	catch (const std::exception& Exception)
	{
		Reply(FApiResult::Failure(fmt::format("The command '{}' failed: {}", Name, Exception.what())));
	}
	catch (...)
	{
		Reply(FApiResult::Failure(fmt::format("The command '{}' failed with an unknown error", Name)));
	}
}

std::string FApiDispatcher::HandleImmediate(std::string_view Line) const
{
	auto Stored = std::make_shared<std::string>();
	auto bStored = std::make_shared<bool>(false);
	Handle(Line,
	       [Stored, bStored](std::string Text)
	       {
		       *Stored = std::move(Text);
		       *bStored = true;
	       });
	if (*bStored)
	{
		return *Stored;
	}
	// A later answer lands in the shared string and is dropped with it. The line reached a
	// command, so it parses, and its id goes back like any other reply's.
	FOrderedJson Request;
	return MakeResponse(ReadRequest(Line, Request), FApiResult::Failure("The command does not answer at once"));
}

std::vector<FApiCommandInfo> FApiDispatcher::GetCommands() const
{
	std::vector<FApiCommandInfo> List;
	List.reserve(Commands.size());
	for (const auto& [Name, Command] : Commands)
	{
		List.push_back({Name, Command.Description});
	}
	return List;
}
