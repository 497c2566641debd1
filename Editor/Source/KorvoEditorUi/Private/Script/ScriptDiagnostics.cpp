#include "KorvoEditorUi/Script/ScriptDiagnostics.h"

#include "KorvoScripting/LuaState.h"
#include "Script/ScriptCharacters.h"

namespace
{
constexpr std::int32_t LargestLine = 100'000'000;
} // namespace

std::optional<FScriptDiagnostic> CheckScriptSyntax(std::string_view Text, std::string_view ScriptName)
{
	const std::unique_ptr<FLuaState> Lua =
	    FLuaState::Create(FLuaLimits{.MaxMemoryBytes = 33'554'432, .MaxInstructionsPerCall = 5'000'000});
	if (Lua == nullptr)
	{
		return std::nullopt;
	}
	// "@" makes Lua print the chunk name as a file name: "Player.lua:12: ...".
	const std::string ChunkName = "@" + std::string(ScriptName) + ".lua";
	const FStatus Loaded = Lua->Load(Text, ChunkName.c_str());
	if (Loaded)
	{
		return std::nullopt;
	}
	return ParseLuaErrorMessage(Loaded.Error);
}

FScriptDiagnostic ParseLuaErrorMessage(std::string_view Message)
{
	const std::string_view FirstLine = Message.substr(0, Message.find('\n'));
	FScriptDiagnostic Diagnostic{0, std::string(FirstLine)};
	for (std::size_t Colon = FirstLine.find(':'); Colon != std::string_view::npos;
	     Colon = FirstLine.find(':', Colon + 1))
	{
		if (Colon + 1 >= FirstLine.size())
		{
			break;
		}
		std::int32_t Value = 0;
		std::size_t Cursor = Colon + 1;
		while (Cursor < FirstLine.size() && IsAsciiDigit(FirstLine[Cursor]))
		{
			Value = std::min<std::int32_t>(LargestLine, Value * 10 + (FirstLine[Cursor] - '0'));
			++Cursor;
		}
		const bool bHasDigits = Cursor > Colon + 1;
		if (bHasDigits && Cursor + 1 < FirstLine.size() && FirstLine[Cursor] == ':' &&
		    (FirstLine[Cursor + 1] == ' ' || FirstLine[Cursor + 1] == '\t'))
		{
			Diagnostic.Line = Value;
			Diagnostic.Message = std::string(FirstLine.substr(Cursor + 2));
			return Diagnostic;
		}
	}
	return Diagnostic;
}
