/*
 * Owns the UI screens, tracks which of them are shown, applies checked edits to their widgets and
 * builds the draw list. A screen has to be added before it can be shown, and the order of Shown is
 * the order in which screens are drawn. Hovered, Pressed and Focused refer to widgets by screen
 * and widget name, and are cleared when their screen is hidden or removed. The SetWidget methods
 * all go through ChangeWidget, which validates an edited copy before the stored widget is touched.
 */
#include "KorvoUI/UiSystem.h"

#include "KorvoUI/UiValidation.h"
#include "UiUsableWidgets.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace
{
bool EraseAll(std::vector<std::string>& Names, std::string_view Name)
{
	// std::remove moves the kept names forward and returns their new end, which differs from the
	// old end only if something matched.
	const auto NewEnd = std::remove(Names.begin(), Names.end(), Name);
	const bool bRemoved = NewEnd != Names.end();
	Names.erase(NewEnd, Names.end());
	return bRemoved;
}
} // namespace

int FUiSystem::IndexOf(std::string_view Name) const
{
	for (std::size_t Index = 0; Index < Screens.size(); ++Index)
	{
		if (Screens[Index].Name == Name)
		{
			return static_cast<int>(Index);
		}
	}
	return -1;
}

// The result is the position in the order that CollectUiWidgets yields, or -1. Interaction state
// is kept by name, so BuildDrawList looks the index up afresh each time.
int FUiSystem::IndexInDocument(const FUiDocument& Document, std::string_view Widget)
{
	std::vector<const FUiWidget*> Widgets;
	CollectUiWidgets(Document, Widgets);
	for (std::size_t Index = 0; Index < Widgets.size(); ++Index)
	{
		if (Widgets[Index]->Name == Widget)
		{
			return static_cast<int>(Index);
		}
	}
	return -1;
}

void FUiSystem::ClearReferencesTo(std::string_view Screen)
{
	for (FWidgetRef* Reference : {&Hovered, &Pressed, &Focused})
	{
		if (Reference->Screen == Screen)
		{
			*Reference = FWidgetRef();
		}
	}
}

FStatus FUiSystem::AddScreen(FUiDocument Document)
{
	if (FStatus Valid = ValidateUiDocument(Document); !Valid)
	{
		return Valid;
	}
	if (IndexOf(Document.Name) >= 0)
	{
		return FStatus::Failure(fmt::format("There is already a screen named '{}'", Document.Name));
	}
	if (Screens.size() >= MaxUiScreens)
	{
		return FStatus::Failure(fmt::format("There may be at most {} screens", MaxUiScreens));
	}
	// The name is copied before the document is moved from. ScreenNames and Screens run in
	// parallel: RemoveScreen erases the same index from both.
	ScreenNames.push_back(Document.Name);
	Screens.push_back(std::move(Document));
	return FStatus::Success();
}

bool FUiSystem::RemoveScreen(std::string_view Name)
{
	const int Index = IndexOf(Name);
	if (Index < 0)
	{
		return false;
	}
	// Hiding comes first so that Shown does not keep a name whose screen is gone; WantsPointer and
	// BuildDrawList dereference the lookup for each shown name.
	Hide(Name);
	// Name may be a view into the screen or the name entry erased below, so the later steps use an
	// owned copy.
	const std::string Key(Name);
	Screens.erase(Screens.begin() + Index);
	ScreenNames.erase(ScreenNames.begin() + Index);
	Blends.erase(Key);
	ClearReferencesTo(Key);
	return true;
}

FStatus FUiSystem::Show(std::string_view Name)
{
	if (IndexOf(Name) < 0)
	{
		return FStatus::Failure(fmt::format("There is no screen named '{}'", Name));
	}
	// Showing a screen again moves it to the end instead of listing it twice: with A and B shown,
	// showing A gives B, A.
	EraseAll(Shown, Name);
	Shown.emplace_back(Name);
	return FStatus::Success();
}

bool FUiSystem::Hide(std::string_view Name)
{
	if (!EraseAll(Shown, Name))
	{
		return false;
	}
	ClearReferencesTo(Name);
	return true;
}

void FUiSystem::HideAll()
{
	Shown.clear();
	Focused = FWidgetRef();
	Pressed = FWidgetRef();
	Hovered = FWidgetRef();
}

bool FUiSystem::IsShown(std::string_view Name) const
{
	return std::find(Shown.begin(), Shown.end(), Name) != Shown.end();
}

FUiDocument* FUiSystem::FindScreen(std::string_view Name)
{
	const int Index = IndexOf(Name);
	// The pointer refers to an element of Screens, so removing a screen can leave it dangling.
	return Index < 0 ? nullptr : &Screens[static_cast<std::size_t>(Index)];
}

const FUiDocument* FUiSystem::FindScreen(std::string_view Name) const
{
	const int Index = IndexOf(Name);
	return Index < 0 ? nullptr : &Screens[static_cast<std::size_t>(Index)];
}

FUiDocument* FUiSystem::FindShown(const std::string& Name)
{
	return IsShown(Name) ? FindScreen(Name) : nullptr;
}

FUiWidget* FUiSystem::FindWidget(std::string_view Screen, std::string_view Widget)
{
	FUiDocument* Document = FindScreen(Screen);
	return Document ? FindUiWidget(*Document, Widget) : nullptr;
}

bool FUiSystem::WantsPointer() const
{
	std::vector<const FUiWidget*> Usable;
	for (const std::string& Name : Shown)
	{
		CollectUsableUiWidgets(FindScreen(Name)->Root, Usable);
		if (!Usable.empty())
		{
			return true;
		}
	}
	return false;
}

// Runs Change on a copy of the widget, validates the copy and only then stores it. If Change or
// the validation fails, the stored widget keeps its old values and the caller gets the error.
FStatus FUiSystem::ChangeWidget(std::string_view Screen, std::string_view Widget, const FUiWidgetChange& Change)
{
	FUiDocument* Document = FindScreen(Screen);
	if (!Document)
	{
		return FStatus::Failure(fmt::format("There is no UI screen '{}'", Screen));
	}
	FUiWidget* Stored = FindUiWidget(*Document, Widget);
	if (!Stored)
	{
		return FStatus::Failure(fmt::format("The UI screen '{}' has no widget '{}'", Screen, Widget));
	}
	// Copy the widget's own values only: the subtree is set aside, never copied.
	std::vector<FUiWidget> Children = std::move(Stored->Children);
	// A moved-from vector has no guaranteed content, so it is cleared explicitly before the widget
	// is copied.
	Stored->Children.clear();
	FUiWidget Copy = *Stored;
	Stored->Children = std::move(Children);

	if (FStatus Changed = Change(Copy); !Changed)
	{
		return Changed;
	}
	// The copy is validated as the child of a small throwaway document, which avoids checking the
	// whole screen for one edit. Names must be unique within a document, so the copy takes a fixed
	// name there and its real one cannot clash with the probe's root.
	FUiDocument Probe = MakeUiDocument("Probe");
	Probe.Root.Children.push_back(Copy);
	Probe.Root.Children.back().Name = "Probe";
	if (FStatus Valid = ValidateUiDocument(Probe); !Valid)
	{
		return FStatus::Failure(fmt::format("{}.{}: {}", Screen, Widget, Valid.Error));
	}
	// Copy has no children of its own, so the real subtree has to be moved over before the
	// assignment replaces the stored widget.
	Copy.Children = std::move(Stored->Children);
	*Stored = std::move(Copy);
	return FStatus::Success();
}

FStatus FUiSystem::SetWidgetText(std::string_view Screen, std::string_view Widget, std::string Text)
{
	return ChangeWidget(Screen, Widget,
	                    [&Text](FUiWidget& Target)
	                    {
		                    Target.Text = std::move(Text);
		                    return FStatus::Success();
	                    });
}

FStatus FUiSystem::SetWidgetValue(std::string_view Screen, std::string_view Widget, float Value)
{
	// Checked before the clamp, because clamping would quietly turn infinity into Min or Max and
	// would let NaN through.
	if (!std::isfinite(Value))
	{
		return FStatus::Failure("A value must be a finite number");
	}
	return ChangeWidget(Screen, Widget,
	                    [Value](FUiWidget& Target)
	                    {
		                    if (Target.Type != EUiWidgetType::ProgressBar && Target.Type != EUiWidgetType::Slider)
		                    {
			                    return FStatus::Failure(
			                        fmt::format("'{}' is a {}: only a ProgressBar or a Slider has a value", Target.Name,
			                                    GetUiWidgetTypeName(Target.Type)));
		                    }
		                    // Out-of-range values are pulled in, not refused: with a range of 0 to
		                    // 10, 15 is stored as 10.
		                    Target.Value = std::clamp(Value, Target.Min, Target.Max);
		                    return FStatus::Success();
	                    });
}

FStatus FUiSystem::SetWidgetVisible(std::string_view Screen, std::string_view Widget, bool bVisible)
{
	return ChangeWidget(Screen, Widget,
	                    [bVisible](FUiWidget& Target)
	                    {
		                    Target.Visible = bVisible;
		                    return FStatus::Success();
	                    });
}

FStatus FUiSystem::SetWidgetEnabled(std::string_view Screen, std::string_view Widget, bool bEnabled)
{
	return ChangeWidget(Screen, Widget,
	                    [bEnabled](FUiWidget& Target)
	                    {
		                    Target.Enabled = bEnabled;
		                    return FStatus::Success();
	                    });
}

FStatus FUiSystem::SetWidgetChecked(std::string_view Screen, std::string_view Widget, bool bChecked)
{
	return ChangeWidget(Screen, Widget,
	                    [bChecked](FUiWidget& Target)
	                    {
		                    if (Target.Type != EUiWidgetType::Checkbox)
		                    {
			                    return FStatus::Failure(fmt::format("'{}' is a {}: only a Checkbox can be checked",
			                                                        Target.Name, GetUiWidgetTypeName(Target.Type)));
		                    }
		                    Target.Checked = bChecked;
		                    return FStatus::Success();
	                    });
}

FStatus FUiSystem::SetWidgetColor(std::string_view Screen, std::string_view Widget, const glm::vec4& Color)
{
	return ChangeWidget(Screen, Widget,
	                    [&Color](FUiWidget& Target)
	                    {
		                    // Not clamped: a component outside 0 to 1 makes ChangeWidget's
		                    // validation fail and the old colour stays.
		                    Target.Color = Color;
		                    return FStatus::Success();
	                    });
}

FStatus FUiSystem::SetWidgetOpacity(std::string_view Screen, std::string_view Widget, float Opacity)
{
	return ChangeWidget(Screen, Widget,
	                    [Opacity](FUiWidget& Target)
	                    {
		                    // As with colours, a value outside 0 to 1 is refused by the
		                    // validation, not clamped.
		                    Target.Opacity = Opacity;
		                    return FStatus::Success();
	                    });
}

FStatus FUiSystem::SetWidgetImage(std::string_view Screen, std::string_view Widget, std::string Image)
{
	return ChangeWidget(Screen, Widget,
	                    [&Image](FUiWidget& Target)
	                    {
		                    Target.Image = std::move(Image);
		                    return FStatus::Success();
	                    });
}

FUiDrawList FUiSystem::BuildDrawList(const glm::vec2& SurfacePixels, IUiResources& Resources) const
{
	FUiDrawList Result;
	for (const std::string& Name : Shown)
	{
		const FUiDocument& Document = *FindScreen(Name);
		const FUiLayout Layout = ComputeUiLayout(Document, SurfacePixels);
		FUiInteraction Interaction;
		if (Hovered.Screen == Name)
		{
			Interaction.Hovered = IndexInDocument(Document, Hovered.Widget);
		}
		// A widget is drawn as pressed only while it is also the hovered one. Moving the pointer
		// off it drops the pressed look without changing Pressed itself.
		if (Pressed.Screen == Name && Pressed == Hovered)
		{
			Interaction.Pressed = IndexInDocument(Document, Pressed.Widget);
		}
		// Focus is passed on for drawing only while Navigating is set; Focused keeps its value
		// either way.
		if (Navigating && Focused.Screen == Name)
		{
			Interaction.Focused = IndexInDocument(Document, Focused.Widget);
		}
		if (const auto Found = Blends.find(Name); Found != Blends.end())
		{
			// Each pair holds the hover blend in x and the press blend in y. They are split into
			// two lists that share the same index; a screen without an entry leaves both lists
			// empty.
			for (const glm::vec2& Pair : Found->second)
			{
				Interaction.HoverBlends.push_back(Pair.x);
				Interaction.PressBlends.push_back(Pair.y);
			}
		}
		AppendUiDrawList(Result, BuildUiDrawList(Document, Layout, Interaction, Resources));
	}
	return Result;
}
