#include "KorvoEditorUi/Script/ScriptDiagnostics.h"

#include "KorvoCore/WorkerPool.h"
#include "KorvoScripting/LuaState.h"
#include "Script/ScriptCharacters.h"
#include "Script/ScriptSyntaxParts.h"

#include <algorithm>

namespace
{
constexpr std::int32_t LargestLine = 100'000'000;
constexpr FLuaLimits CheckLimits{.MaxMemoryBytes = 33'554'432, .MaxInstructionsPerCall = 5'000'000};
// Below this a part costs more in its fresh state than it saves.
constexpr std::uint64_t SmallestPart = 32'768;

struct FCompileResult
{
	bool bStateMade = false;
	bool bCompiled = false;
	std::string Error;
	// Of the fresh state, and what the compiled text added to it.
	std::uint64_t FreshMemory = 0;
	std::uint64_t AddedMemory = 0;
};

FCompileResult Compile(std::string_view Source, const std::string& ChunkName)
{
	const std::unique_ptr<FLuaState> Lua = FLuaState::Create(CheckLimits);
	if (Lua == nullptr)
	{
		return {};
	}
	FCompileResult Result;
	Result.bStateMade = true;
	Result.FreshMemory = Lua->GetMemoryUsed();
	FStatus Loaded = Lua->Load(Source, ChunkName.c_str());
	Result.bCompiled = static_cast<bool>(Loaded);
	Result.Error = std::move(Loaded.Error);
	Result.AddedMemory = Lua->GetMemoryUsed() - Result.FreshMemory;
	return Result;
}

std::optional<FScriptDiagnostic> CheckWhole(std::string_view Text, const std::string& ChunkName)
{
	const FCompileResult Result = Compile(Text, ChunkName);
	if (!Result.bStateMade || Result.bCompiled)
	{
		return std::nullopt;
	}
	return ParseLuaErrorMessage(Result.Error);
}

// The whole text's compile holds what the parts hold together; with that near the memory
// cap, only the whole compile can tell whether the cap is reached.
bool FitsWellUnderTheCap(std::uint64_t Fresh, std::uint64_t Added)
{
	return Fresh + Added <= CheckLimits.MaxMemoryBytes / 2;
}
// The line a compiler message names right after the chunk name, or 0 (Lua shortens long names).
std::uint64_t ReadErrorLine(std::string_view Error, std::string_view ChunkName)
{
	const std::string_view Shown = ChunkName.substr(1);
	if (!Error.starts_with(Shown) || !Error.substr(Shown.size()).starts_with(':'))
	{
		return 0;
	}
	std::uint64_t Line = 0;
	for (std::size_t Cursor = Shown.size() + 1; Cursor < Error.size() && IsAsciiDigit(Error[Cursor]); ++Cursor)
	{
		Line = std::min<std::uint64_t>(LargestLine, Line * 10 + static_cast<std::uint64_t>(Error[Cursor] - '0'));
	}
	return Line;
}

// Every part before First compiles, so the first error is in the text from First on. The
// compiler is given First and the part after it: an error it meets before that next part's
// lines is the first error, since it has read nothing the whole text holds differently. Only
// an error further on needs the rest of the text.
std::optional<FScriptDiagnostic> FindFirstErrorFrom(std::string_view Text, const std::string& ChunkName,
                                                    const std::vector<FSyntaxCheckPart>& Parts, std::size_t First,
                                                    std::uint64_t AddedBefore)
{
	const FSyntaxCheckPart& Part = Parts[First];
	const bool bTwoParts = First + 2 < Parts.size();
	if (bTwoParts)
	{
		const FCompileResult Near = Compile(MakeSyntaxCheckSource(Text, Part, Parts[First + 2].Offset), ChunkName);
		const std::uint64_t Line = Near.bCompiled ? 0 : ReadErrorLine(Near.Error, ChunkName);
		if (Near.bStateMade && Line >= 1 && Line < Parts[First + 1].Line &&
		    FitsWellUnderTheCap(Near.FreshMemory, AddedBefore + Near.AddedMemory))
		{
			return ParseLuaErrorMessage(Near.Error);
		}
	}
	const FCompileResult Rest = Compile(MakeSyntaxCheckSource(Text, Part, Text.size()), ChunkName);
	if (!Rest.bStateMade || Rest.bCompiled || !FitsWellUnderTheCap(Rest.FreshMemory, AddedBefore + Rest.AddedMemory))
	{
		return CheckWhole(Text, ChunkName);
	}
	return ParseLuaErrorMessage(Rest.Error);
}
} // namespace

std::optional<FScriptDiagnostic> CheckScriptSyntax(std::string_view Text, std::string_view ScriptName)
{
	const std::uint64_t Threads = GetSharedWorkerPool().GetWorkerCount() + 1;
	return CheckScriptSyntaxInParts(Text, ScriptName, std::max<std::uint64_t>(SmallestPart, Text.size() / Threads));
}

std::optional<FScriptDiagnostic> CheckScriptSyntaxInParts(std::string_view Text, std::string_view ScriptName,
                                                          std::uint64_t PartBytes)
{
	// "@" makes Lua print the chunk name as a file name: "Player.lua:12: ...".
	const std::string ChunkName = "@" + std::string(ScriptName) + ".lua";
	const std::vector<FSyntaxCheckPart> Parts = SplitScriptForSyntaxCheck(Text, PartBytes);
	if (Parts.size() == 1)
	{
		return CheckWhole(Text, ChunkName);
	}
	std::vector<FCompileResult> Results(Parts.size());
	GetSharedWorkerPool().ParallelFor(Parts.size(),
	                                  [&](std::size_t Index)
	                                  {
		                                  const std::uint64_t End =
		                                      Index + 1 < Parts.size() ? Parts[Index + 1].Offset : Text.size();
		                                  Results[Index] =
		                                      Compile(MakeSyntaxCheckSource(Text, Parts[Index], End), ChunkName);
	                                  });
	std::uint64_t Added = 0;
	for (std::size_t Index = 0; Index < Parts.size(); ++Index)
	{
		const FCompileResult& Result = Results[Index];
		if (!Result.bStateMade)
		{
			return CheckWhole(Text, ChunkName);
		}
		if (!Result.bCompiled)
		{
			return FindFirstErrorFrom(Text, ChunkName, Parts, Index, Added);
		}
		Added += Result.AddedMemory;
	}
	if (!FitsWellUnderTheCap(Results[0].FreshMemory, Added))
	{
		return CheckWhole(Text, ChunkName);
	}
	return std::nullopt;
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
