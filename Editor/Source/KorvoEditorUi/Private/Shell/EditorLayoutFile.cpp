/*
 * Converts a layout to line-based text and back, and saves and loads it as a file. The writer puts
 * a header first, then the split fractions, hidden panels, named fronts and tool window places.
 * The parser lays those lines over the default layout, so whatever the text leaves out keeps its
 * default. A malformed line or unknown key rejects the whole text, and loading then logs a warning
 * and returns the default.
 */
#include "KorvoEditorUi/Shell/EditorLayout.h"

#include "KorvoCore/FileRead.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoCore/Log.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <system_error>

namespace
{
// Compared as a whole with the first line, so changing the number here makes files written earlier
// unreadable.
constexpr std::string_view FileHeader = "KorvoEditorLayout 1";
// Far above any real layout file; a bigger one is not ours.
constexpr std::uintmax_t MaxLayoutFileBytes = 64 * 1024;

// Both tables are indexed by enum value, for writing and for reading. Their order must match
// ELayoutSplit and ELayoutSlot, or saved values would land on the wrong entry.
constexpr std::string_view SplitNames[LayoutSplitCount] = {"Left", "Right", "Bottom", "RightTop"};
constexpr std::string_view SlotNames[LayoutSlotCount] = {"Left", "RightTop", "RightBottom", "Bottom", "Centre"};

template <std::size_t N> int FindName(const std::string_view (&Names)[N], std::string_view Name)
{
	for (std::size_t Index = 0; Index < N; ++Index)
	{
		if (Names[Index] == Name)
		{
			return static_cast<int>(Index);
		}
	}
	return -1;
}

// Splits "Word rest of line" at the first space.
std::string_view TakeWord(std::string_view& Line)
{
	// "Split Left 0.2" yields "Split" and leaves "Left 0.2". Without a space the whole line is the
	// word and nothing is left; two spaces in a row yield an empty word.
	const std::size_t Space = Line.find(' ');
	const std::string_view Word = Line.substr(0, Space);
	Line = Space == std::string_view::npos ? std::string_view() : Line.substr(Space + 1);
	return Word;
}

std::string LineError(std::size_t LineNumber, const std::string& What)
{
	return "Line " + std::to_string(LineNumber) + " " + What + ".";
}
} // namespace

std::string WriteEditorLayoutText(const FEditorLayout& Layout)
{
	std::ostringstream Text;
	Text << FileHeader << '\n';
	for (int Split = 0; Split < LayoutSplitCount; ++Split)
	{
		char Number[32] = {};
		// Writes the shortest digits that read back as the same float, whatever the locale, so
		// saving and loading does not shift a splitter.
		const auto Written =
		    std::to_chars(Number, Number + sizeof(Number), Layout.Splits[static_cast<std::size_t>(Split)]);
		Text << "Split " << SplitNames[Split] << ' ' << std::string_view(Number, Written.ptr - Number) << '\n';
	}
	for (const FLayoutPanel& Panel : Layout.Panels)
	{
		if (!Panel.bVisible)
		{
			Text << "Hidden " << Panel.Name << '\n';
		}
	}
	for (int Slot = 0; Slot < LayoutSlotCount; ++Slot)
	{
		const std::string& Front = Layout.FrontPanels[static_cast<std::size_t>(Slot)];
		if (!Front.empty())
		{
			Text << "Front " << SlotNames[Slot] << ' ' << Front << '\n';
		}
	}
	for (const FToolWindowPlace& Place : Layout.ToolPlaces)
	{
		// The name comes last because it may contain spaces; the parser takes the rest of the line
		// as the name. Positions and sizes lose their fraction, so 100.7 is stored as 100.
		Text << "Tool " << static_cast<int>(Place.Pos.x) << ' ' << static_cast<int>(Place.Pos.y) << ' '
		     << static_cast<int>(Place.Size.x) << ' ' << static_cast<int>(Place.Size.y) << ' ' << Place.Name << '\n';
	}
	return Text.str();
}

TResult<FEditorLayout> ParseEditorLayoutText(std::string_view Text)
{
	FEditorLayout Layout = MakeDefaultEditorLayout();
	// Unlike a default layout, a parsed one does not report itself as newly built through
	// ConsumeLayoutBuilt.
	Layout.bLayoutBuilt = false;
	std::size_t LineNumber = 0;
	while (!Text.empty())
	{
		const std::size_t End = Text.find('\n');
		std::string_view Line = Text.substr(0, End);
		Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
		++LineNumber;
		// Accepts Windows line endings too; a left-over carriage return would otherwise become
		// part of a panel name.
		if (!Line.empty() && Line.back() == '\r')
		{
			Line.remove_suffix(1);
		}
		if (LineNumber == 1)
		{
			if (Line != FileHeader)
			{
				return TResult<FEditorLayout>::Failure("It does not start with \"" + std::string(FileHeader) + "\".");
			}
			continue;
		}
		if (Line.empty())
		{
			continue;
		}
		const std::string_view Key = TakeWord(Line);
		if (Key == "Split")
		{
			const int Split = FindName(SplitNames, TakeWord(Line));
			float Value = 0.0f;
			const auto Parsed = std::from_chars(Line.data(), Line.data() + Line.size(), Value);
			// The number must use up the rest of the line, so "0.2x" fails. Out-of-range fractions
			// are refused, not clamped.
			if (Split < 0 || Parsed.ec != std::errc() || Parsed.ptr != Line.data() + Line.size() ||
			    !std::isfinite(Value) || Value < MinLayoutFraction || Value > MaxLayoutFraction)
			{
				// The limits are spelled out in this text and must be changed together with
				// MinLayoutFraction and MaxLayoutFraction.
				return TResult<FEditorLayout>::Failure(
				    LineError(LineNumber, "is not a known split with a fraction between 0.05 and 0.9"));
			}
			Layout.Splits[static_cast<std::size_t>(Split)] = Value;
		}
		else if (Key == "Hidden")
		{
			// Panels this editor no longer has are passed over, so an older file still loads.
			SetLayoutPanelVisible(Layout, Line, false);
		}
		else if (Key == "Front")
		{
			const int Slot = FindName(SlotNames, TakeWord(Line));
			if (Slot < 0)
			{
				return TResult<FEditorLayout>::Failure(LineError(LineNumber, "names no panel slot"));
			}
			const FLayoutPanel* Panel = FindLayoutPanel(Layout, Line);
			// A front is taken only if the panel exists and belongs to that slot. "Front Left Log"
			// is passed over without an error, because Log sits in Bottom.
			if (Panel != nullptr && Panel->Slot == static_cast<ELayoutSlot>(Slot))
			{
				Layout.FrontPanels[static_cast<std::size_t>(Slot)] = std::string(Line);
			}
		}
		else if (Key == "Tool")
		{
			int Numbers[4] = {};
			for (int& Number : Numbers)
			{
				const std::string_view Word = TakeWord(Line);
				const auto Parsed = std::from_chars(Word.data(), Word.data() + Word.size(), Number);
				if (Word.empty() || Parsed.ec != std::errc() || Parsed.ptr != Word.data() + Word.size())
				{
					return TResult<FEditorLayout>::Failure(
					    LineError(LineNumber, "is not a tool window place: four whole numbers and a name"));
				}
			}
			// Positions may be negative, but a size must be at least 1 each way.
			if (Line.empty() || Numbers[2] <= 0 || Numbers[3] <= 0)
			{
				return TResult<FEditorLayout>::Failure(
				    LineError(LineNumber, "is not a tool window place: four whole numbers and a name"));
			}
			Layout.ToolPlaces.push_back(FToolWindowPlace{
			    std::string(Line), ImVec2(static_cast<float>(Numbers[0]), static_cast<float>(Numbers[1])),
			    ImVec2(static_cast<float>(Numbers[2]), static_cast<float>(Numbers[3]))});
		}
		else
		{
			return TResult<FEditorLayout>::Failure(
			    LineError(LineNumber, "has the unknown key '" + std::string(Key) + "'"));
		}
	}
	if (LineNumber == 0)
	{
		return TResult<FEditorLayout>::Failure("It is empty.");
	}
	// Hidden lines went through SetLayoutPanelVisible, which counts changes; starting from zero
	// keeps loading from looking like an edit.
	Layout.ChangeCount = 0;
	return TResult<FEditorLayout>::Success(std::move(Layout));
}

FStatus SaveEditorLayout(const FEditorLayout& Layout, const std::filesystem::path& File)
{
	const FFileWriteResult Written = WriteFileThroughTemporary(File, WriteEditorLayoutText(Layout));
	if (!Written)
	{
		const std::string Reason = Written.Error ? ": " + Written.Error.message() : std::string();
		return FStatus::Failure("Cannot save the panel layout to '" + File.string() + "'" + Reason + ".");
	}
	return FStatus::Success();
}

FEditorLayout LoadEditorLayout(const std::filesystem::path& File)
{
	std::error_code Error;
	// No file gives the default without a warning; the warning below is kept for a file that is
	// there but cannot be used.
	if (!std::filesystem::exists(File, Error))
	{
		return MakeDefaultEditorLayout();
	}
	std::string Problem;
	const FFileReadResult Read = ReadFileWithinLimit(File, MaxLayoutFileBytes);
	// The two specific causes are tested before the general failure, which would otherwise hide
	// them behind a vaguer message.
	if (Read.FailedStep == EFileReadStep::TooLarge)
	{
		Problem = "It is larger than a layout file can be.";
	}
	else if (Read.FailedStep == EFileReadStep::NotRegular)
	{
		Problem = "It is not a regular file.";
	}
	else if (!Read)
	{
		Problem = "It cannot be read.";
	}
	else if (TResult<FEditorLayout> Parsed = ParseEditorLayoutText(Read.Bytes))
	{
		return std::move(Parsed.Value);
	}
	else
	{
		Problem = Parsed.Error;
	}
	FLog::Write(ELogVerbosity::Warning, "Editor",
	            "The panel layout '" + File.string() + "' is not usable, so the default layout is used: " + Problem);
	return MakeDefaultEditorLayout();
}
