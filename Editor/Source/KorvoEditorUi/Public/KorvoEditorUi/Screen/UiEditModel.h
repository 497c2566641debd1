#pragma once

// The one screen the screen editor has open, with its selection and a snapshot history.
// Every change is a transaction: Begin copies the document and selection, the change runs,
// Finish validates and either records the copy as an undo step (or merges into the newest
// one while the same non-empty key repeats) or puts the copy back. Widgets are addressed by
// name; never keep a widget pointer across a transaction, undo or redo. Main thread only.
//
// Unsaved changes: HasUnsavedChanges() (open, and ChangeCount differs from SavedChangeCount).
// After writing the file, set SavedChangeCount = ChangeCount.

#include "KorvoCore/Result.h"
#include "KorvoUI/UiDocument.h"
#include "KorvoUI/UiLayout.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t MaxUiUndoSteps = 100;

enum class EUiAlignTo : std::uint8_t
{
	Left,
	CenterH,
	Right,
	Top,
	CenterV,
	Bottom,
};

// Every picture and font the widget and its children name at or below OldPath names NewPath.
void FollowUiWidgetPaths(FUiWidget& Widget, std::string_view OldPath, std::string_view NewPath);

struct FUiEditModel
{
	struct FStep
	{
		FUiDocument Document;
		std::string Selection;
	};

	bool bOpen = false;
	std::string Path;
	FUiDocument Document;
	std::string Selection;
	std::uint64_t ChangeCount = 0;
	std::uint64_t SavedChangeCount = 0;
	std::vector<FStep> UndoSteps;
	std::vector<FStep> RedoSteps;
	std::string LastMergeKey;
	FStep PendingStep;
	std::string PendingKey;
	bool bPendingMerge = false;

	bool HasUnsavedChanges() const { return bOpen && ChangeCount != SavedChangeCount; }

	void Open(std::string InPath, FUiDocument InDocument);
	void OpenNew(std::string InPath, const std::string& ScreenName);
	void Close();
	// An item of Content moved from OldPath to NewPath (NewPath empty: it was deleted): the
	// screen's own path and every widget's picture and font follow, in the history too, without
	// counting as a change, since the move rewrote the file the same way.
	void FollowPathChange(std::string_view OldPath, std::string_view NewPath);

	bool Select(std::string_view Name);
	const FUiWidget* Find(std::string_view Name) const;
	FUiWidget* FindMutable(std::string_view Name);
	const FUiWidget* FindParent(std::string_view Name) const;
	FUiWidget* FindParentMutable(std::string_view Name);
	int IndexInParent(std::string_view Name) const;
	// The topmost visible widget under Point (layout units), never the root; empty for none or
	// for a layout made from another document.
	std::string Pick(const FUiLayout& Layout, const glm::vec2& Point, float MinimumSize) const;

	void Begin(const std::string& Key);
	FStatus Finish(FStatus Status);
	FStatus EditWidget(std::string_view Name, const std::function<FStatus(FUiWidget&)>& Change, const std::string& Key);
	FStatus EditSettings(const std::function<void(FUiDocument&)>& Change, const std::string& Key);
	bool Undo();
	bool Redo();

	// Tree operations. A negative index appends; an index past the end is clamped. OutName is
	// written only on success.
	FStatus AddWidget(EUiWidgetType Type, std::string_view ParentName, int Index, std::string* OutName,
	                  const std::function<void(FUiWidget&)>& Initialiser);
	FStatus DeleteWidget(std::string_view Name);
	FStatus DuplicateWidget(std::string_view Name, std::string* OutName);
	// A whole screen text named "Clipboard" whose root holds only the copied widget.
	TResult<std::string> CopyWidget(std::string_view Name) const;
	FStatus PasteWidget(std::string_view Text, std::string_view ParentName, int Index, std::string* OutName);
	// The index counts positions after the widget was taken out.
	FStatus MoveWidget(std::string_view Name, std::string_view NewParentName, int Index);
	FStatus RenameWidget(std::string_view Name, const std::string& NewName);
	FStatus AlignWidget(std::string_view Name, EUiAlignTo AlignTo, const FUiLayout& Layout);
	FStatus MakeResponsive(const glm::vec2& ScreenSize, int* OutChangedCount);
	std::string MakeUniqueName(std::string_view Base) const;
	void MakeNamesUnique(FUiWidget& Widget) const;
};

// Every widget in depth-first order with the index of its parent (-1 for the first).
void FlattenWithParents(const FUiWidget& Widget, int ParentIndex, std::vector<const FUiWidget*>& OutWidgets,
                        std::vector<int>& OutParents);
void CollectNames(const FUiWidget& Widget, std::set<std::string>& OutNames);
// Base cut to 56 bytes, then "Base 2", "Base 3" ... until free.
std::string UniqueName(std::string_view Base, const std::set<std::string>& Names);
