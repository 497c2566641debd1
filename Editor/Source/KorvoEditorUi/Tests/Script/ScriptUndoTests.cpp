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
