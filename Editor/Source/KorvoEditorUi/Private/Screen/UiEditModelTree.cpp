/*
 * Carries out the edits that change the widget tree, plus alignment and responsive anchoring.
 * Arguments are checked first, so a refused call leaves the document and history alone, and the
 * change itself then runs between Begin and Finish or through EditWidget. Names identify widgets,
 * so copies and pasted widgets are renamed before they enter the tree. Alignment and anchoring
 * read computed rectangles by depth-first position and write back anchors and offsets.
 */
#include "KorvoEditorUi/Screen/UiEditModel.h"

#include "KorvoUI/UiFile.h"

#include <cmath>

namespace
{
// Limits the base alone; the number that UniqueName appends comes on top of these bytes.
constexpr std::size_t MaxBaseNameBytes = 56;

FStatus NoWidget(std::string_view Name)
{
	return FStatus::Failure("The screen has no widget '" + std::string(Name) + "'");
}

FStatus CannotHold(const FUiWidget& Parent)
{
	return FStatus::Failure("'" + Parent.Name + "' is a " + GetUiWidgetTypeName(Parent.Type) +
	                        ": only a Panel or a Button can hold widgets");
}

// The checks every operation on one existing, non-root widget starts with.
FStatus CheckEditableWidget(const FUiEditModel& Model, std::string_view Name, const char* Verb)
{
	if (!Model.bOpen)
	{
		return FStatus::Failure("No screen is open");
	}
	const FUiWidget* Widget = Model.Find(Name);
	if (Widget == nullptr)
	{
		return NoWidget(Name);
	}
	// Compares addresses, so the Root is recognised whatever it is called.
	if (Widget == &Model.Document.Root)
	{
		return FStatus::Failure(std::string("The Root cannot be ") + Verb);
	}
	return FStatus::Success();
}

// A negative Index appends, and one past the end is clamped to the end.
void InsertAt(std::vector<FUiWidget>& Children, int Index, FUiWidget Widget)
{
	const std::size_t At = Index < 0 ? Children.size() : std::min(static_cast<std::size_t>(Index), Children.size());
	Children.insert(Children.begin() + static_cast<std::ptrdiff_t>(At), std::move(Widget));
}

// Counts the widget itself as well as its descendants, which MoveWidget and DeleteWidget rely on.
bool Contains(const FUiWidget& Widget, std::string_view Name)
{
	if (Widget.Name == Name)
	{
		return true;
	}
	for (const FUiWidget& Child : Widget.Children)
	{
		if (Contains(Child, Name))
		{
			return true;
		}
	}
	return false;
}

// Strips a trailing space and number so that copies don't pile up suffixes: "Button 12" gives
// "Button", while "Button12" and "12" stay whole. At least one character must remain before the
// space, so the base is never empty.
std::string NameBase(const std::string& Name)
{
	std::size_t DigitsStart = Name.size();
	while (DigitsStart > 0 && Name[DigitsStart - 1] >= '0' && Name[DigitsStart - 1] <= '9')
	{
		--DigitsStart;
	}
	if (DigitsStart < Name.size() && DigitsStart >= 2 && Name[DigitsStart - 1] == ' ')
	{
		return Name.substr(0, DigitsStart - 1);
	}
	return Name;
}

void RenameSubtree(FUiWidget& Widget, std::set<std::string>& Names)
{
	Widget.Name = UniqueName(NameBase(Widget.Name), Names);
	// Each new name is recorded before the children are visited, so widgets within one copied
	// subtree cannot clash with each other either.
	Names.insert(Widget.Name);
	for (FUiWidget& Child : Widget.Children)
	{
		RenameSubtree(Child, Names);
	}
}

// One axis of a child placed freely in its parent: stretch when it nearly spans the parent,
// centre when its middle is near the parent's, else keep to the nearer edge.
void MakeAxisResponsive(float ParentMin, float ParentMax, float ChildMin, float ChildMax, float& AnchorMin,
                        float& AnchorMax, float& OffsetMin, float& OffsetMax)
{
	const float Width = ParentMax - ParentMin;
	// An empty, inverted or NaN parent span leaves the anchors and offsets as they are, and avoids
	// a division by zero below.
	if (!(Width > 0.0f))
	{
		return;
	}
	const float Left = (ChildMin - ParentMin) / Width;
	const float Right = (ChildMax - ParentMin) / Width;
	// In a parent from 0 to 1000, a child from 10 to 990 gives 0.01 and 0.99, so it stretches with
	// offsets 10 and -10.
	if (Left <= 0.02f && Right >= 0.98f)
	{
		AnchorMin = 0.0f;
		AnchorMax = 1.0f;
		OffsetMin = ChildMin - ParentMin;
		OffsetMax = ChildMax - ParentMax;
		return;
	}
	float Anchor = 0.0f;
	// A child from 400 to 610 in the same parent has its middle at 0.505, so it is anchored at 0.5
	// with offsets -100 and 110.
	if (std::fabs((Left + Right) * 0.5f - 0.5f) <= 0.02f)
	{
		Anchor = 0.5f;
	}
	else
	{
		// Compares the gaps on both sides: a child from 700 to 900 has 0.7 before it and 0.1 after
		// it, so it takes anchor 1 with offsets -300 and -100.
		Anchor = Left < 1.0f - Right ? 0.0f : 1.0f;
	}
	AnchorMin = Anchor;
	AnchorMax = Anchor;
	// Measuring from the new anchor keeps the child where it stands at the current parent size.
	OffsetMin = ChildMin - (ParentMin + Anchor * Width);
	OffsetMax = ChildMax - (ParentMin + Anchor * Width);
}

void MakeResponsiveIn(FUiWidget& Widget, std::size_t& NextIndex, const std::vector<FUiRect>& Rects, int& Count)
{
	// NextIndex follows the depth-first order of Rects. The recursion below therefore runs for
	// hidden children and for rows and columns too; skipping a subtree would shift the indices of
	// everything after it.
	const std::size_t Own = NextIndex++;
	for (FUiWidget& Child : Widget.Children)
	{
		const std::size_t ChildIndex = NextIndex;
		if (Widget.Layout == EUiLayout::Free && Child.Visible && Own < Rects.size() && ChildIndex < Rects.size())
		{
			const FUiRect& P = Rects[Own];
			const FUiRect& C = Rects[ChildIndex];
			// Kept so that Count rises just for children whose anchors or offsets really change.
			const glm::vec2 Before[4] = {Child.AnchorMin, Child.AnchorMax, Child.OffsetMin, Child.OffsetMax};
			MakeAxisResponsive(P.Min.x, P.Max.x, C.Min.x, C.Max.x, Child.AnchorMin.x, Child.AnchorMax.x,
			                   Child.OffsetMin.x, Child.OffsetMax.x);
			MakeAxisResponsive(P.Min.y, P.Max.y, C.Min.y, C.Max.y, Child.AnchorMin.y, Child.AnchorMax.y,
			                   Child.OffsetMin.y, Child.OffsetMax.y);
			if (Before[0] != Child.AnchorMin || Before[1] != Child.AnchorMax || Before[2] != Child.OffsetMin ||
			    Before[3] != Child.OffsetMax)
			{
				++Count;
			}
		}
		MakeResponsiveIn(Child, NextIndex, Rects, Count);
	}
}
} // namespace

void CollectNames(const FUiWidget& Widget, std::set<std::string>& OutNames)
{
	OutNames.insert(Widget.Name);
	for (const FUiWidget& Child : Widget.Children)
	{
		CollectNames(Child, OutNames);
	}
}

// Returns the cut base if it is free, otherwise the first free number from 2 upwards: with "Panel"
// and "Panel 2" taken, the result is "Panel 3".
std::string UniqueName(std::string_view Base, const std::set<std::string>& Names)
{
	const std::string Cut(Base.substr(0, MaxBaseNameBytes));
	if (Names.count(Cut) == 0)
	{
		return Cut;
	}
	for (std::size_t Number = 2;; ++Number)
	{
		std::string Candidate = Cut + " " + std::to_string(Number);
		if (Names.count(Candidate) == 0)
		{
			return Candidate;
		}
	}
}

std::string FUiEditModel::MakeUniqueName(std::string_view Base) const
{
	std::set<std::string> Names;
	CollectNames(Document.Root, Names);
	return UniqueName(Base, Names);
}

// Meant for a widget that is not yet in the document. Were it already there, its own names would
// count as taken.
void FUiEditModel::MakeNamesUnique(FUiWidget& Widget) const
{
	std::set<std::string> Names;
	CollectNames(Document.Root, Names);
	RenameSubtree(Widget, Names);
}

FStatus FUiEditModel::AddWidget(EUiWidgetType Type, std::string_view ParentName, int Index, std::string* OutName,
                                const std::function<void(FUiWidget&)>& Initialiser)
{
	if (!bOpen)
	{
		return FStatus::Failure("No screen is open");
	}
	const FUiWidget* Parent = Find(ParentName);
	if (Parent == nullptr)
	{
		return NoWidget(ParentName);
	}
	if (!UiWidgetTypeHasChildren(Parent->Type))
	{
		return CannotHold(*Parent);
	}
	// The empty key keeps this edit from merging with its neighbours, so each added widget is an
	// undo step of its own.
	Begin({});
	FUiWidget Widget = MakeUiWidget(Type, MakeUniqueName(GetUiWidgetTypeName(Type)));
	if (Initialiser)
	{
		Initialiser(Widget);
	}
	// Read after the initialiser, which may change the name, and before the widget is moved away.
	const std::string Name = Widget.Name;
	InsertAt(FindMutable(ParentName)->Children, Index, std::move(Widget));
	// Set before Finish on purpose: if validation fails, the rollback restores the old selection
	// together with the document.
	Selection = Name;
	const FStatus Result = Finish(FStatus::Success());
	if (Result && OutName != nullptr)
	{
		*OutName = Name;
	}
	return Result;
}

FStatus FUiEditModel::DeleteWidget(std::string_view Name)
{
	if (FStatus Check = CheckEditableWidget(*this, Name, "deleted"); !Check)
	{
		return Check;
	}
	// The caller's view may point into the widget about to be erased, so the name is copied first.
	const std::string Removed(Name);
	Begin({});
	FUiWidget* Parent = FindParentMutable(Removed);
	bool bSelectionRemoved = false;
	for (auto It = Parent->Children.begin(); It != Parent->Children.end();)
	{
		if (It->Name != Removed)
		{
			++It;
			continue;
		}
		// Has to be tested before the erase, while the subtree can still be searched for the
		// selected widget.
		bSelectionRemoved = bSelectionRemoved || (!Selection.empty() && Contains(*It, Selection));
		It = Parent->Children.erase(It);
	}
	if (bSelectionRemoved)
	{
		// The selection moves up to the parent when the selected widget was deleted or sat inside
		// the deleted one.
		Selection = Parent->Name;
	}
	return Finish(FStatus::Success());
}

FStatus FUiEditModel::DuplicateWidget(std::string_view Name, std::string* OutName)
{
	if (FStatus Check = CheckEditableWidget(*this, Name, "duplicated"); !Check)
	{
		return Check;
	}
	const std::string Source(Name);
	Begin({});
	FUiWidget Copy = *Find(Source);
	// Renaming before insertion keeps the source's name unambiguous for the lookups that follow.
	MakeNamesUnique(Copy);
	FUiWidget* Parent = FindParentMutable(Source);
	if (Parent->Layout == EUiLayout::Free)
	{
		// Shifts the copy so it does not lie exactly over the source. Outside a Free parent, its
		// place comes from the order of the children instead.
		Copy.OffsetMin += glm::vec2(16.0f);
		Copy.OffsetMax += glm::vec2(16.0f);
	}
	const std::string CopyName = Copy.Name;
	// Adding one puts the copy directly after its source.
	InsertAt(Parent->Children, IndexInParent(Source) + 1, std::move(Copy));
	Selection = CopyName;
	const FStatus Result = Finish(FStatus::Success());
	if (Result && OutName != nullptr)
	{
		*OutName = CopyName;
	}
	return Result;
}

TResult<std::string> FUiEditModel::CopyWidget(std::string_view Name) const
{
	const FUiWidget* Widget = Find(Name);
	if (Widget == nullptr)
	{
		return TResult<std::string>::Failure(NoWidget(Name).Error);
	}
	if (Widget == &Document.Root)
	{
		return TResult<std::string>::Failure("The Root cannot be copied");
	}
	FUiDocument Clipboard = MakeUiDocument("Clipboard");
	// The widget travels as the single child of a document's Root, the form that PasteWidget
	// checks for.
	Clipboard.Root.Children.push_back(*Widget);
	return TResult<std::string>::Success(SerializeUiDocument(Clipboard));
}

FStatus FUiEditModel::PasteWidget(std::string_view Text, std::string_view ParentName, int Index, std::string* OutName)
{
	if (!bOpen)
	{
		return FStatus::Failure("No screen is open");
	}
	const FUiWidget* Parent = Find(ParentName);
	if (Parent == nullptr)
	{
		return NoWidget(ParentName);
	}
	if (!UiWidgetTypeHasChildren(Parent->Type))
	{
		return CannotHold(*Parent);
	}
	// The parser bounds its own work and reports every failure as a message, so text from the
	// clipboard can go to it unchecked.
	TResult<FUiDocument> Parsed = ParseUiDocument(Text);
	// Text that parses as a screen but holds no widget, or several, at the top level is refused
	// too.
	if (!Parsed || Parsed.Value.Root.Children.size() != 1)
	{
		return FStatus::Failure("The text is not a copied widget");
	}
	FUiWidget Widget = std::move(Parsed.Value.Root.Children.front());
	// Clears up clashes with the open document, so the same text can be pasted repeatedly.
	MakeNamesUnique(Widget);
	const std::string Name = Widget.Name;
	Begin({});
	InsertAt(FindMutable(ParentName)->Children, Index, std::move(Widget));
	Selection = Name;
	const FStatus Result = Finish(FStatus::Success());
	if (Result && OutName != nullptr)
	{
		*OutName = Name;
	}
	return Result;
}

FStatus FUiEditModel::MoveWidget(std::string_view Name, std::string_view NewParentName, int Index)
{
	if (!bOpen)
	{
		return FStatus::Failure("No screen is open");
	}
	const FUiWidget* Widget = Find(Name);
	if (Widget == nullptr)
	{
		return NoWidget(Name);
	}
	const FUiWidget* NewParent = Find(NewParentName);
	if (NewParent == nullptr)
	{
		return NoWidget(NewParentName);
	}
	if (Widget == &Document.Root)
	{
		return FStatus::Failure("The Root cannot be moved");
	}
	// Also catches a widget moved onto itself. Past this point the target would be taken out along
	// with the moved subtree, and the lookup after the erase would find nothing.
	if (Contains(*Widget, NewParentName))
	{
		return FStatus::Failure("'" + std::string(Name) + "' cannot go into itself");
	}
	if (!UiWidgetTypeHasChildren(NewParent->Type))
	{
		return CannotHold(*NewParent);
	}
	const std::string Moved(Name);
	const std::string Target(NewParentName);
	Begin({});
	FUiWidget* OldParent = FindParentMutable(Moved);
	const auto It = OldParent->Children.begin() + IndexInParent(Moved);
	FUiWidget Taken = std::move(*It);
	OldParent->Children.erase(It);
	// The target is looked up after the erase, which can shift widgets in memory. Index therefore
	// counts without the moved widget: in A, B, C, moving A to index 1 gives B, A, C.
	InsertAt(FindMutable(Target)->Children, Index, std::move(Taken));
	return Finish(FStatus::Success());
}

FStatus FUiEditModel::RenameWidget(std::string_view Name, const std::string& NewName)
{
	if (FStatus Check = CheckEditableWidget(*this, Name, "renamed"); !Check)
	{
		return Check;
	}
	// An unchanged name succeeds without adding an undo step or clearing the redo steps.
	if (Name == NewName)
	{
		return FStatus::Success();
	}
	// Going through EditWidget keeps the selection on the renamed widget and has the new name
	// validated.
	return EditWidget(Name,
	                  [&NewName](FUiWidget& Target)
	                  {
		                  Target.Name = NewName;
		                  return FStatus::Success();
	                  },
	                  {});
}

FStatus FUiEditModel::AlignWidget(std::string_view Name, EUiAlignTo AlignTo, const FUiLayout& Layout)
{
	if (!bOpen)
	{
		return FStatus::Failure("No screen is open");
	}
	std::vector<const FUiWidget*> Widgets;
	std::vector<int> Parents;
	FlattenWithParents(Document.Root, -1, Widgets, Parents);
	// The rectangles are read by index, so a layout with a different count is refused before any
	// lookup.
	if (Layout.Rects.size() != Widgets.size())
	{
		return FStatus::Failure("The layout does not belong to this screen");
	}
	int Found = -1;
	for (std::size_t Index = 0; Index < Widgets.size(); ++Index)
	{
		if (Widgets[Index]->Name == Name)
		{
			Found = static_cast<int>(Index);
		}
	}
	if (Found < 0)
	{
		return NoWidget(Name);
	}
	const int ParentIndex = Parents[static_cast<std::size_t>(Found)];
	if (ParentIndex < 0)
	{
		return FStatus::Failure("The Root fills the screen: there is nothing to line it up with");
	}
	// Offsets move a widget directly just under a Free parent, so other layouts are turned away
	// with a hint.
	if (Widgets[static_cast<std::size_t>(ParentIndex)]->Layout != EUiLayout::Free)
	{
		return FStatus::Failure("'" + std::string(Name) + "' stands in a row or column: use its Align field instead");
	}
	const FUiRect& W = Layout.Rects[static_cast<std::size_t>(Found)];
	const FUiRect& P = Layout.Rects[static_cast<std::size_t>(ParentIndex)];
	glm::vec2 Move(0.0f);
	// Works out the distance from the widget's edge or middle to the parent's. With a parent from
	// 0 to 800 and a widget from 100 to 300, CenterH gives 400 - 200 = 200 and Right gives 500.
	switch (AlignTo)
	{
	case EUiAlignTo::Left:
		Move.x = P.Min.x - W.Min.x;
		break;
	case EUiAlignTo::CenterH:
		Move.x = (P.Min.x + P.Max.x) * 0.5f - (W.Min.x + W.Max.x) * 0.5f;
		break;
	case EUiAlignTo::Right:
		Move.x = P.Max.x - W.Max.x;
		break;
	case EUiAlignTo::Top:
		Move.y = P.Min.y - W.Min.y;
		break;
	case EUiAlignTo::CenterV:
		Move.y = (P.Min.y + P.Max.y) * 0.5f - (W.Min.y + W.Max.y) * 0.5f;
		break;
	case EUiAlignTo::Bottom:
		Move.y = P.Max.y - W.Max.y;
		break;
	}
	return EditWidget(Name,
	                  [Move](FUiWidget& Target)
	                  {
		                  // Both offsets shift by the same amount, so the size and anchors stay as
		                  // they are.
		                  Target.OffsetMin += Move;
		                  Target.OffsetMax += Move;
		                  return FStatus::Success();
	                  },
	                  {});
}

FStatus FUiEditModel::MakeResponsive(const glm::vec2& ScreenSize, int* OutChangedCount)
{
	int Count = 0;
	if (!bOpen)
	{
		if (OutChangedCount != nullptr)
		{
			*OutChangedCount = 0;
		}
		return FStatus::Failure("No screen is open");
	}
	Begin({});
	// Computed once, before any anchor changes. The new offsets reproduce the same rectangles at
	// this ScreenSize, so the values stay valid for the whole walk.
	const FUiLayout Layout = ComputeUiLayout(Document, ScreenSize);
	std::size_t NextIndex = 0;
	MakeResponsiveIn(Document.Root, NextIndex, Layout.Rects, Count);
	const FStatus Result = Finish(FStatus::Success());
	if (OutChangedCount != nullptr)
	{
		*OutChangedCount = Count;
	}
	return Result;
}
