#include "KorvoEditorUi/Script/ScriptUndo.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
void RecordCommand(FScriptUndoHistory& History, std::string Text)
{
	RecordScriptEdit(History, FScriptTextState{std::move(Text), 0, 0}, 0, 0, EScriptEditKind::Command);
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

	FTypist(std::string Loaded, std::uint64_t At) : Text(Loaded), Caret(At) { ResetScriptHistory(History, Loaded); }

	void Record(std::uint64_t Before)
	{
		RecordScriptEdit(History, FScriptTextState{Text, Caret, Caret}, Before, Before, EScriptEditKind::Typed);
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
