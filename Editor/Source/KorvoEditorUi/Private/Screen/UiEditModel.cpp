/*
 * Keeps one open screen with its selection and an undo history made of whole-document snapshots.
 * An edit calls Begin to take the snapshot, changes Document in place, then calls Finish, which
 * validates the result and either records the snapshot or puts it back. Undo and Redo swap the
 * live document with the top of one stack and push the old one on the other. Widgets are addressed
 * by name, while layouts are matched by position in a depth-first walk.
 */
#include "KorvoEditorUi/Screen/UiEditModel.h"

#include "KorvoEditorUi/Session/ContentPathChange.h"
#include "KorvoUI/UiValidation.h"

namespace
{
// Compares children and never the widget passed in, so asking for the Root's name gives nullptr.
const FUiWidget* FindParentIn(const FUiWidget& Widget, std::string_view Name)
{
	for (const FUiWidget& Child : Widget.Children)
	{
		if (Child.Name == Name)
		{
			return &Widget;
		}
		if (const FUiWidget* Found = FindParentIn(Child, Name))
		{
			return Found;
		}
	}
	return nullptr;
}

// Grows an axis thinner than MinimumSize evenly about its centre, so thin widgets can be hit: a
// height of 0 with a minimum of 6 gains 3 on each side.
bool HitsWidened(const FUiRect& Rect, const glm::vec2& Point, float MinimumSize)
{
	FUiRect Hit = Rect;
	const glm::vec2 Size = Rect.GetSize();
	if (MinimumSize - Size.x > 0.0f)
	{
		Hit.Min.x -= (MinimumSize - Size.x) * 0.5f;
		Hit.Max.x += (MinimumSize - Size.x) * 0.5f;
	}
	if (MinimumSize - Size.y > 0.0f)
	{
		Hit.Min.y -= (MinimumSize - Size.y) * 0.5f;
		Hit.Max.y += (MinimumSize - Size.y) * 0.5f;
	}
	return Hit.Contains(Point);
}

} // namespace

void FollowUiWidgetPaths(FUiWidget& Widget, std::string_view OldPath, std::string_view NewPath)
{
	FollowContentPath(Widget.Image, OldPath, NewPath);
	FollowContentPath(Widget.Font, OldPath, NewPath);
	for (FUiWidget& Child : Widget.Children)
	{
		FollowUiWidgetPaths(Child, OldPath, NewPath);
	}
}

// Lists a parent before its children, depth first. Callers index Layout.Rects with the same
// positions, so the order must match the layout's.
void FlattenWithParents(const FUiWidget& Widget, int ParentIndex, std::vector<const FUiWidget*>& OutWidgets,
                        std::vector<int>& OutParents)
{
	const int Own = static_cast<int>(OutWidgets.size());
	OutWidgets.push_back(&Widget);
	OutParents.push_back(ParentIndex);
	for (const FUiWidget& Child : Widget.Children)
	{
		FlattenWithParents(Child, Own, OutWidgets, OutParents);
	}
}

void FUiEditModel::Open(std::string InPath, FUiDocument InDocument)
{
	bOpen = true;
	Path = std::move(InPath);
	Document = std::move(InDocument);
	Selection.clear();
	UndoSteps.clear();
	RedoSteps.clear();
	LastMergeKey.clear();
	// The count moves on instead of restarting, so a value remembered from the previous screen
	// does not match this one.
	++ChangeCount;
	SavedChangeCount = ChangeCount;
}

void FUiEditModel::OpenNew(std::string InPath, const std::string& ScreenName)
{
	Open(std::move(InPath), MakeUiDocument(ScreenName));
	// Leaves ChangeCount one ahead of SavedChangeCount, so a new screen starts out as changed.
	++ChangeCount;
}

void FUiEditModel::Close()
{
	bOpen = false;
	Path.clear();
	Document = FUiDocument();
	Selection.clear();
	UndoSteps.clear();
	RedoSteps.clear();
	LastMergeKey.clear();
	++ChangeCount;
	SavedChangeCount = ChangeCount;
}

void FUiEditModel::FollowPathChange(std::string_view OldPath, std::string_view NewPath)
{
	if (!bOpen)
	{
		return;
	}
	FollowContentPath(Path, OldPath, NewPath);
	// The history follows too, so an undo never brings an old path back.
	FollowUiWidgetPaths(Document.Root, OldPath, NewPath);
	FollowUiWidgetPaths(PendingStep.Document.Root, OldPath, NewPath);
	for (std::vector<FStep>* Steps : {&UndoSteps, &RedoSteps})
	{
		for (FStep& Step : *Steps)
		{
			FollowUiWidgetPaths(Step.Document.Root, OldPath, NewPath);
		}
	}
}

bool FUiEditModel::Select(std::string_view Name)
{
	if (Find(Name) == nullptr)
	{
		return false;
	}
	Selection = std::string(Name);
	return true;
}

const FUiWidget* FUiEditModel::Find(std::string_view Name) const
{
	return FindUiWidget(Document, Name);
}

FUiWidget* FUiEditModel::FindMutable(std::string_view Name)
{
	return FindUiWidget(Document, Name);
}

const FUiWidget* FUiEditModel::FindParent(std::string_view Name) const
{
	return FindParentIn(Document.Root, Name);
}

FUiWidget* FUiEditModel::FindParentMutable(std::string_view Name)
{
	return const_cast<FUiWidget*>(FindParentIn(Document.Root, Name));
}

// Gives -1 for the Root as well as for an unknown name.
int FUiEditModel::IndexInParent(std::string_view Name) const
{
	const FUiWidget* Parent = FindParent(Name);
	if (Parent == nullptr)
	{
		return -1;
	}
	for (std::size_t Index = 0; Index < Parent->Children.size(); ++Index)
	{
		if (Parent->Children[Index].Name == Name)
		{
			return static_cast<int>(Index);
		}
	}
	return -1;
}

std::string FUiEditModel::Pick(const FUiLayout& Layout, const glm::vec2& Point, float MinimumSize) const
{
	std::vector<const FUiWidget*> Widgets;
	std::vector<int> Parents;
	FlattenWithParents(Document.Root, -1, Widgets, Parents);
	if (Layout.Rects.size() != Widgets.size() || Widgets.size() < 2)
	{
		return {};
	}
	// Goes backwards so that later siblings and deeper children win over what comes before them.
	// Index 0, the Root, is never picked, and an empty string means no hit.
	for (std::size_t Index = Widgets.size() - 1; Index >= 1; --Index)
	{
		if (!HitsWidened(Layout.Rects[Index], Point, MinimumSize))
		{
			continue;
		}
		bool bQualifies = Widgets[Index]->Visible;
		for (int Parent = Parents[Index]; bQualifies && Parent >= 0; Parent = Parents[static_cast<std::size_t>(Parent)])
		{
			const FUiWidget& Above = *Widgets[static_cast<std::size_t>(Parent)];
			// One hidden ancestor rules the widget out, and so does a clipping ancestor that does
			// not contain the point. The ancestor's rectangle is tested without widening.
			bQualifies = Above.Visible &&
			             (!Above.ClipChildren || Layout.Rects[static_cast<std::size_t>(Parent)].Contains(Point));
		}
		if (bQualifies)
		{
			return Widgets[Index]->Name;
		}
	}
	return {};
}

// Must run before Document is touched, because Finish restores from this snapshot on failure, even
// for an edit that is being merged.
void FUiEditModel::Begin(const std::string& Key)
{
	PendingStep.Document = Document;
	PendingStep.Selection = Selection;
	PendingKey = Key;
	// Successive edits with the same non-empty key share one undo step. Three such edits leave a
	// single step holding the state before the first.
	bPendingMerge = !Key.empty() && Key == LastMergeKey && !UndoSteps.empty();
}

FStatus FUiEditModel::Finish(FStatus Status)
{
	if (Status)
	{
		Status = ValidateUiDocument(Document);
	}
	if (!Status)
	{
		// A failed edit leaves the undo and redo stacks, the merge key and the change count as
		// they were.
		Document = PendingStep.Document;
		Selection = PendingStep.Selection;
		return Status;
	}
	if (!bPendingMerge)
	{
		// A merged edit skips this, since the step already on the stack holds the older state to
		// return to.
		UndoSteps.push_back(std::move(PendingStep));
		PendingStep = FStep();
		if (UndoSteps.size() > MaxUiUndoSteps)
		{
			UndoSteps.erase(UndoSteps.begin());
		}
	}
	LastMergeKey = PendingKey;
	RedoSteps.clear();
	++ChangeCount;
	return Status;
}

FStatus FUiEditModel::EditWidget(std::string_view Name, const std::function<FStatus(FUiWidget&)>& Change,
                                 const std::string& Key)
{
	if (!bOpen)
	{
		return FStatus::Failure("No screen is open");
	}
	// Copied because the view may point at the widget's own name, which Change is free to rewrite.
	const std::string OldName(Name);
	if (FindMutable(OldName) == nullptr)
	{
		return FStatus::Failure("The screen has no widget '" + OldName + "'");
	}
	Begin(Key);
	FUiWidget* Widget = FindMutable(OldName);
	FStatus Changed = Change(*Widget);
	// The selection follows a rename. This has to happen before Finish, whose rollback replaces
	// Document and would leave Widget dangling.
	if (Changed && Widget->Name != OldName && Selection == OldName)
	{
		Selection = Widget->Name;
	}
	const FStatus Result = Finish(std::move(Changed));
	if (!Result)
	{
		return FStatus::Failure(OldName + ": " + Result.Error);
	}
	return Result;
}

FStatus FUiEditModel::EditSettings(const std::function<void(FUiDocument&)>& Change, const std::string& Key)
{
	if (!bOpen)
	{
		return FStatus::Failure("No screen is open");
	}
	Begin(Key);
	Change(Document);
	return Finish(FStatus::Success());
}

namespace
{
// Serves both directions: Undo passes its stack as From, and Redo passes the two swapped. An empty
// From changes nothing and returns false.
bool Restore(FUiEditModel& Model, std::vector<FUiEditModel::FStep>& From, std::vector<FUiEditModel::FStep>& To)
{
	if (From.empty())
	{
		return false;
	}
	FUiEditModel::FStep Current;
	Current.Document = std::move(Model.Document);
	Current.Selection = Model.Selection;
	FUiEditModel::FStep Step = std::move(From.back());
	From.pop_back();
	Model.Document = std::move(Step.Document);
	// Prefers the selection saved with the step, then the current one if that widget still exists,
	// and otherwise clears it.
	if (FindUiWidget(Model.Document, Step.Selection) != nullptr)
	{
		Model.Selection = Step.Selection;
	}
	else if (FindUiWidget(Model.Document, Model.Selection) == nullptr)
	{
		Model.Selection.clear();
	}
	To.push_back(std::move(Current));
	// Without this, the next edit with the same key would merge into a step from before the undo
	// or redo.
	Model.LastMergeKey.clear();
	++Model.ChangeCount;
	return true;
}
} // namespace

bool FUiEditModel::Undo()
{
	return Restore(*this, UndoSteps, RedoSteps);
}

bool FUiEditModel::Redo()
{
	return Restore(*this, RedoSteps, UndoSteps);
}
