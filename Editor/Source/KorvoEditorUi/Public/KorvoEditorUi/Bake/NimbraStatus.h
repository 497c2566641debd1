#pragma once

// Whether each enabled light-probe volume's baked file still matches the volume and the
// scene's models. Main thread, outside any registry iteration; changes nothing and logs
// nothing (the caller shows the reports).

#include "KorvoCore/Registry.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class FEditorSession;

enum class ENimbraBakeState : std::uint8_t
{
	NotBaked = 0,
	FileMissing = 1,
	Unreadable = 2,
	OutOfDate = 3,
	UpToDate = 4,
};

struct FNimbraBakeReport
{
	FEntity Entity;
	std::string Name;
	ENimbraBakeState State = ENimbraBakeState::NotBaked;
	std::string Message; // one sentence for the user; empty when up to date
};

// One report per enabled volume with a transform, in the registry's visiting order. The
// models are loaded below ContentDir at most once per call, and only when a file matches.
std::vector<FNimbraBakeReport> CheckNimbraBakes(FEditorSession& Session, const std::filesystem::path& ContentDir);

// "not baked", "file missing", "unreadable", "out of date", "up to date"; "" otherwise.
const char* GetNimbraBakeStateLabel(ENimbraBakeState State);
