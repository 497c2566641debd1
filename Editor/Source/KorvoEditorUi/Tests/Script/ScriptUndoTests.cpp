#include "KorvoEditorUi/Script/ScriptUndo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
void RecordCommand(FScriptUndoHistory& History, std::string Text)
{
	RecordScriptEdit(History, FScriptTextState{std::move(Text), 0, 0}, 0, 0, EScriptEditKind::Command, {});
}
} // namespace

TEST(ScriptUndo, TheOldestStepsGoBeyondTheStepAndByteLimits)
{
	FScriptUndoHistory History;
	ResetScriptHistory(History, "0");
	for (std::size_t Step = 1; Step <= MaxScriptUndoSteps + 5; ++Step)
	{
		RecordCommand(History, std::to_string(Step));
	}
	EXPECT_EQ(History.Undo.size(), MaxScriptUndoSteps);
	EXPECT_EQ(History.Undo.front().Text, "5") << "the five oldest went";

	const std::size_t Big = MaxScriptUndoBytes / 3 + 1;
	ResetScriptHistory(History, std::string(Big, 'a'));
	for (const char Letter : {'b', 'c', 'd', 'e'})
	{
		RecordCommand(History, std::string(Big, Letter));
	}
	ASSERT_EQ(History.Undo.size(), 2u) << "two big texts fit, a third would pass the byte limit";
	EXPECT_EQ(History.Undo.front().Text[0], 'c');
	ASSERT_TRUE(UndoScriptEdit(History).has_value());
	ASSERT_TRUE(UndoScriptEdit(History).has_value());
	EXPECT_EQ(History.Current.Text[0], 'c');
	EXPECT_FALSE(UndoScriptEdit(History).has_value());
}

namespace
{
// Keys typed into a text box, each recorded as the view records a typed change: the text and
// caret after it, with the caret before it.
struct FTypist
{
	FScriptUndoHistory History;
	std::string Text;
	std::uint64_t Caret = 0;
	// A key every tenth of a second, each in a frame of its own unless Frame says otherwise.
	double Clock = 0.0;

	FTypist(std::string Loaded, std::uint64_t At) : Text(Loaded), Caret(At) { ResetScriptHistory(History, Loaded); }

	void Record(std::uint64_t Before)
	{
		RecordScriptEdit(History, FScriptTextState{Text, Caret, Caret}, Before, Before, EScriptEditKind::Typed,
		                 FScriptEditTime{Clock, Clock + 0.1});
		Clock += 0.1;
	}
	// Characters typed between two frames, which the text box takes in one.
	void Frame(std::string_view Characters)
	{
		const std::uint64_t Before = Caret;
		Text.insert(Caret, Characters);
		Caret += Characters.size();
		Record(Before);
	}
	// Letters to type, '<' Backspace, '>' Delete, '|' the caret moved one to the left.
	void Keys(std::string_view Keys)
	{
		for (const char Key : Keys)
		{
			const std::uint64_t Before = Caret;
			if (Key == '|')
			{
				--Caret;
				continue;
			}
			if (Key == '<')
			{
				Text.erase(--Caret, 1);
			}
			else if (Key == '>')
			{
				Text.erase(Caret, 1);
			}
			else
			{
				Text.insert(Caret++, 1, Key);
			}
			Record(Before);
		}
	}
	int CountUndoSteps()
	{
		int Steps = 0;
		while (UndoScriptEdit(History))
		{
			++Steps;
		}
		return Steps;
	}
	// The texts each undo shows, newest first.
	std::vector<std::string> UndoAll()
	{
		std::vector<std::string> Shown;
		while (const std::optional<FScriptTextState> State = UndoScriptEdit(History))
		{
			Shown.push_back(State->Text);
		}
		return Shown;
	}
};
} // namespace

TEST(ScriptUndo, TypingJoinsAStepOnlyWhereTheLastKeyLeftTheCaret)
{
	struct FCase
	{
		const char* Name;
		const char* Loaded;
		std::uint64_t Caret;
		const char* Keys;
		const char* Typed;
		int Steps;
	};
	const FCase Cases[] = {
	    {"a word", "", 0, "speed", "speed", 1},
	    {"a word, a space, a word", "", 0, "ab cd", "ab cd", 3},
	    {"a word, the caret moved, one letter", "", 0, "abc|x", "abxc", 2},
	    {"Backspaces in a row", "hello", 5, "<<<", "he", 1},
	    {"Deletes in a row through a doubled letter", "hello", 3, ">>", "hel", 1},
	    {"Backspaces through a doubled letter", "hello", 4, "<<", "heo", 1},
	    {"letters, then Backspaces over them", "", 0, "abc<<", "a", 2},
	};
	for (const FCase& Case : Cases)
	{
		FTypist Typist(Case.Loaded, Case.Caret);
		Typist.Keys(Case.Keys);
		ASSERT_EQ(Typist.Text, Case.Typed) << Case.Name;
		EXPECT_EQ(Typist.CountUndoSteps(), Case.Steps) << Case.Name;
		EXPECT_EQ(Typist.History.Current.Text, Case.Loaded) << Case.Name << ": undo goes back to the loaded text";
	}
}

TEST(ScriptUndo, StepsFollowTheTypingHoweverTheFramesSplitIt)
{
	const std::string Line = "local ab = cd + 10";
	const std::vector<std::string> Steps = {
	    "local ab = cd + ", "local ab = cd", "local ab = ", "local ab", "local ", "local", ""};
	// Characters a frame held, as a slow frame gathers them: one, a few, a whole line.
	for (const std::size_t PerFrame : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, Line.size()})
	{
		FTypist Typist("", 0);
		for (std::size_t At = 0; At < Line.size(); At += PerFrame)
		{
			Typist.Frame(std::string_view(Line).substr(At, PerFrame));
		}
		ASSERT_EQ(Typist.Text, Line);
		EXPECT_EQ(Typist.UndoAll(), Steps) << PerFrame << " characters a frame";
		for (const std::string& Expected :
		     {std::string("local"), std::string("local "), std::string("local ab"), std::string("local ab = ")})
		{
			ASSERT_TRUE(RedoScriptEdit(Typist.History).has_value());
			EXPECT_EQ(Typist.History.Current.Text, Expected) << PerFrame << " characters a frame: redo";
		}
	}
}

TEST(ScriptUndo, APauseOrACaretMoveEndsTheStepAndAShortStopDoesNot)
{
	struct FCase
	{
		const char* Name;
		// Seconds from the frame that took "abc" to the one before the frame that takes "def".
		double Gap;
		bool bCaretMoved;
		std::vector<std::string> Steps;
	};
	const FCase Cases[] = {
	    {"typing on", 0.0, false, {""}},
	    {"a stop shorter than the pause", 0.9, false, {""}},
	    {"a pause", 1.1, false, {"abc", ""}},
	    {"the caret moved away and back", 0.0, true, {"abc", ""}},
	};
	for (const FCase& Case : Cases)
	{
		FTypist Typist("", 0);
		Typist.History.PauseSeconds = 1.0;
		Typist.Frame("abc");
		if (Case.bCaretMoved)
		{
			EndScriptTypingRun(Typist.History);
		}
		Typist.Clock += Case.Gap;
		Typist.Frame("def");
		EXPECT_EQ(Typist.UndoAll(), Case.Steps) << Case.Name;
	}
}

TEST(ScriptUndo, AChangeThatIsNoTypingIsAStepOfItsOwn)
{
	FScriptUndoHistory History;
	ResetScriptHistory(History, "ab");
	RecordScriptEdit(History, FScriptTextState{"abc", 3, 3}, 2, 2, EScriptEditKind::Typed, {});
	// A paste lands at the caret like typing, but the view records it as a command.
	RecordScriptEdit(History, FScriptTextState{"abcdef", 6, 6}, 3, 3, EScriptEditKind::Command, {});
	RecordScriptEdit(History, FScriptTextState{"abcdefg", 7, 7}, 6, 6, EScriptEditKind::Typed, {});
	// Characters typed over a selection replace it: a step of its own.
	RecordScriptEdit(History, FScriptTextState{"xg", 1, 1}, 0, 6, EScriptEditKind::Typed, {});
	std::vector<std::string> Shown;
	while (const std::optional<FScriptTextState> State = UndoScriptEdit(History))
	{
		Shown.push_back(State->Text);
	}
	EXPECT_EQ(Shown, (std::vector<std::string>{"abcdefg", "abcdef", "abc", "ab"}));
}

// A line break is Enter's, a command: characters that bring one in a frame with them (a slow
// frame, an input method) are a step of their own, not more of the word typed before.
TEST(ScriptUndo, CharactersWithALineBreakInOneFrameAreAStepOfTheirOwn)
{
	FTypist Typist("", 0);
	Typist.Frame("ab");
	Typist.Frame("cd\nef");
	ASSERT_EQ(Typist.Text, "abcd\nef");
	EXPECT_EQ(Typist.UndoAll(), (std::vector<std::string>{"ab", ""}));
}
