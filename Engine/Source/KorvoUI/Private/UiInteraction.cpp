// The per-frame half of FUiSystem: pointer, press and release, slider drags, navigation
// focus, activation, blends and the event queue; plus the handler-name functions.

#include "KorvoUI/UiSystem.h"

#include "UiUsableWidgets.h"

#include <algorithm>
#include <cmath>

namespace
{
// Compares plain ranges, so the result does not depend on the locale, and the bytes of a
// multi-byte UTF-8 character are refused.
bool IsAsciiLetterOrDigit(char Character)
{
	return (Character >= 'A' && Character <= 'Z') || (Character >= 'a' && Character <= 'z') ||
	       (Character >= '0' && Character <= '9');
}
} // namespace

// Appends in tree order, parent before children, which also becomes the order of keyboard
// navigation. An invisible widget hides its whole subtree, while a disabled one drops out alone
// and its children are still visited. The pointers refer into the tree and become stale when it
// changes.
void CollectUsableUiWidgets(const FUiWidget& Widget, std::vector<const FUiWidget*>& OutWidgets)
{
	if (!Widget.Visible)
	{
		return;
	}
	if (IsUiWidgetInteractive(Widget.Type) && Widget.Enabled)
	{
		OutWidgets.push_back(&Widget);
	}
	for (const FUiWidget& Child : Widget.Children)
	{
		CollectUsableUiWidgets(Child, OutWidgets);
	}
}

void FUiSystem::Emit(EUiEventType Type, const FWidgetRef& Reference, const FUiWidget& Widget)
{
	// A full queue gives up its oldest event, so the newest input is kept when nobody collects
	// events.
	if (Events.size() >= MaxUiEvents)
	{
		Events.erase(Events.begin());
	}
	// Value and Checked are taken as they are now, so callers must change the widget before they
	// call Emit.
	Events.push_back(FUiEvent{Type, Reference.Screen, Reference.Widget, Widget.Action, Widget.Value, Widget.Checked});
}

// Shared by pointer release and the confirm button. Types other than buttons and checkboxes do
// nothing here; sliders report through their own value events.
void FUiSystem::Activate(const FWidgetRef& Reference)
{
	FUiWidget* Widget = FindWidget(Reference.Screen, Reference.Widget);
	if (!Widget || !Widget->Enabled)
	{
		return;
	}
	if (Widget->Type == EUiWidgetType::Button)
	{
		Emit(EUiEventType::Click, Reference, *Widget);
	}
	else if (Widget->Type == EUiWidgetType::Checkbox)
	{
		Widget->Checked = !Widget->Checked;
		Emit(EUiEventType::Toggle, Reference, *Widget);
	}
}

// True only if the widget can be reached through visible parents on a shown screen. IsShown is
// tested first, because the lookup after it is dereferenced without a check.
bool FUiSystem::IsUsable(const FWidgetRef& Reference) const
{
	if (Reference.IsEmpty() || !IsShown(Reference.Screen))
	{
		return false;
	}
	std::vector<const FUiWidget*> Usable;
	CollectUsableUiWidgets(FindScreen(Reference.Screen)->Root, Usable);
	return std::any_of(Usable.begin(), Usable.end(),
	                   [&Reference](const FUiWidget* Widget) { return Widget->Name == Reference.Widget; });
}

// Goes from the last shown screen, the topmost one, downwards and stops at the first with a usable
// widget. Navigation therefore stays within that screen, and a screen with nothing to focus does
// not block the one below.
std::vector<FWidgetRef> FUiSystem::CollectFocusable() const
{
	std::vector<FWidgetRef> Focusable;
	std::vector<const FUiWidget*> Usable;
	for (auto Name = Shown.rbegin(); Name != Shown.rend(); ++Name)
	{
		Usable.clear();
		CollectUsableUiWidgets(FindScreen(*Name)->Root, Usable);
		if (!Usable.empty())
		{
			for (const FUiWidget* Widget : Usable)
			{
				Focusable.push_back(FWidgetRef{*Name, Widget->Name});
			}
			break;
		}
	}
	return Focusable;
}

void FUiSystem::SetSliderFromPointer(const FWidgetRef& Reference, const FUiLayout& Layout, const glm::vec2& Pointer)
{
	const FUiDocument* Document = FindScreen(Reference.Screen);
	FUiWidget* Widget = FindWidget(Reference.Screen, Reference.Widget);
	if (!Document || !Widget || Widget->Type != EUiWidgetType::Slider)
	{
		return;
	}
	// The layout stores its rectangles in document order, so the widget's index finds its
	// rectangle. The range check covers a layout with fewer entries than the document.
	const int Index = IndexInDocument(*Document, Reference.Widget);
	if (Index < 0 || static_cast<std::size_t>(Index) >= Layout.Rects.size())
	{
		return;
	}
	const FUiRect& Rect = Layout.Rects[static_cast<std::size_t>(Index)];
	const float Width = Rect.Max.x - Rect.Min.x;
	// Written as a negated comparison so that a NaN width is refused along with zero and negative
	// ones, before the division.
	if (!(Width > 0.0f))
	{
		return;
	}
	// The pointer is in surface pixels and the rectangle in unscaled layout units. With Pointer.x
	// 300, Scale 2 and a rectangle from 100 to 200, T is (150 - 100) / 100 = 0.5, and a slider
	// from 0 to 10 gets 5. The clamp pins the value to an end when the drag leaves the widget.
	const float T = std::clamp((Pointer.x / Layout.Scale - Rect.Min.x) / Width, 0.0f, 1.0f);
	const float Value = std::fma(T, Widget->Max - Widget->Min, Widget->Min);
	// This runs each frame while the button is held, so a resting pointer must not send an event
	// every time.
	if (std::fabs(Value - Widget->Value) > 1e-6f)
	{
		Widget->Value = Value;
		Emit(EUiEventType::Value, Reference, *Widget);
	}
}

void FUiSystem::Navigate(const FUiInput& Input)
{
	// Only the change from up to down counts, so a held key moves the focus once. This depends on
	// Update storing the previous states after this call.
	const bool bUp = Input.Up && !bPreviousUp;
	const bool bDown = Input.Down && !bPreviousDown;
	const bool bLeft = Input.Left && !bPreviousLeft;
	const bool bRight = Input.Right && !bPreviousRight;
	const bool bConfirm = Input.Confirm && !bPreviousConfirm;
	if (!bUp && !bDown && !bLeft && !bRight && !bConfirm)
	{
		return;
	}
	Navigating = true;
	const std::vector<FWidgetRef> Focusable = CollectFocusable();
	if (Focusable.empty())
	{
		Focused = FWidgetRef();
		return;
	}
	const auto Current = std::find(Focusable.begin(), Focusable.end(), Focused);
	if (Current == Focusable.end())
	{
		// With no current focus the first press only chooses a starting point: the last widget for
		// up or left alone, otherwise the first. A confirm in this state focuses a widget but does
		// not activate it.
		Focused = ((bUp || bLeft) && !bDown && !bRight) ? Focusable.back() : Focusable.front();
		return;
	}
	FUiWidget* Widget = FindWidget(Focused.Screen, Focused.Widget);
	// On a slider, left and right change the value instead of moving the focus; up and down still
	// leave it. The return below also skips a confirm pressed in the same frame.
	if (Widget && Widget->Type == EUiWidgetType::Slider && (bLeft || bRight) && !bUp && !bDown)
	{
		// One press moves a twentieth of the range: 0.5 on a slider from 0 to 10. From 9.8 the
		// clamp stops at 10, and a further press changes nothing and sends no event.
		const float Step = (Widget->Max - Widget->Min) * 0.05f * (bRight ? 1.0f : -1.0f);
		const float Value = std::clamp(Widget->Value + Step, Widget->Min, Widget->Max);
		if (Value != Widget->Value)
		{
			Widget->Value = Value;
			Emit(EUiEventType::Value, Focused, *Widget);
		}
		return;
	}
	const std::size_t Count = Focusable.size();
	std::size_t Position = static_cast<std::size_t>(Current - Focusable.begin());
	if (bDown || bRight)
	{
		Position = (Position + 1) % Count;
	}
	else if (bUp || bLeft)
	{
		// Adding Count first keeps the unsigned value from wrapping below zero: position 0 of 4
		// becomes 7 % 4 = 3, the last entry.
		Position = (Position + Count - 1) % Count;
	}
	Focused = Focusable[Position];
	// A direction pressed in the same frame wins, so the widget just reached is not activated by
	// accident.
	if (bConfirm && !bUp && !bDown && !bLeft && !bRight)
	{
		Activate(Focused);
	}
}

// Moves two fractions per widget towards 0 or 1, x for hover and y for press, for drawing code to
// mix the states smoothly.
void FUiSystem::AdvanceBlends(const std::string& Screen, float DeltaSeconds)
{
	const FUiDocument* Document = FindScreen(Screen);
	if (!Document)
	{
		return;
	}
	std::vector<const FUiWidget*> Widgets;
	CollectUiWidgets(*Document, Widgets);
	// Entries are matched to widgets by document order alone. New entries start at 0, which means
	// neither hovered nor pressed.
	std::vector<glm::vec2>& Pairs = Blends[Screen];
	Pairs.resize(Widgets.size(), glm::vec2(0.0f));
	const int HoverIndex = Hovered.Screen == Screen ? IndexInDocument(*Document, Hovered.Widget) : -1;
	// The press shows only while the pointer is still on the pressed widget; dragging off lets it
	// fade although the button is held.
	const int PressIndex =
	    (Pressed.Screen == Screen && Pressed == Hovered) ? IndexInDocument(*Document, Pressed.Widget) : -1;
	for (std::size_t Index = 0; Index < Widgets.size(); ++Index)
	{
		const FUiWidget& Widget = *Widgets[Index];
		const bool bActive = Widget.Enabled && Widget.Visible;
		const int WidgetIndex = static_cast<int>(Index);
		const glm::vec2 Target(bActive && (WidgetIndex == HoverIndex || WidgetIndex == PressIndex) ? 1.0f : 0.0f,
		                       bActive && WidgetIndex == PressIndex ? 1.0f : 0.0f);
		glm::vec2& Blend = Pairs[Index];
		// A negative time jumps straight to the target. A transition of zero does the same, which
		// also keeps it out of the division below.
		if (DeltaSeconds < 0.0f || !(Widget.Transition > 0.0f))
		{
			Blend = Target;
			continue;
		}
		const float Step = DeltaSeconds / Widget.Transition;
		for (int Component = 0; Component < 2; ++Component)
		{
			// The steps are linear, and min and max stop them from overshooting. With a transition
			// of 0.2 seconds, a frame of 0.016 seconds moves the blend by 0.08.
			Blend[Component] = Blend[Component] < Target[Component]
			                       ? std::min(Blend[Component] + Step, Target[Component])
			                       : std::max(Blend[Component] - Step, Target[Component]);
		}
	}
}

// Runs one frame. References that have gone stale are dropped first, then the pointer is handled,
// then navigation; the input is stored as "previous" only after that, and the blends come last so
// they see the final hover and press.
void FUiSystem::Update(const FUiInput& Input, const glm::vec2& SurfacePixels, float DeltaSeconds)
{
	if (!Pressed.IsEmpty() && !IsUsable(Pressed))
	{
		Pressed = FWidgetRef();
	}
	if (!Focused.IsEmpty() && !IsUsable(Focused))
	{
		Focused = FWidgetRef();
	}

	// Runs parallel to Shown: entry i is the layout of screen i, which the hit test and the slider
	// drag rely on.
	std::vector<FUiLayout> Layouts;
	Layouts.reserve(Shown.size());
	for (const std::string& Name : Shown)
	{
		Layouts.push_back(ComputeUiLayout(*FindScreen(Name), SurfacePixels));
	}

	FWidgetRef Hit;
	if (Input.HasPointer)
	{
		// Counts down because later screens lie on top; the first hit ends the search, so a screen
		// underneath gets nothing.
		for (std::size_t Index = Shown.size(); Index-- > 0;)
		{
			const FUiDocument& Document = *FindScreen(Shown[Index]);
			const int WidgetIndex = HitTestUi(Document, Layouts[Index], Input.Pointer / Layouts[Index].Scale);
			if (WidgetIndex >= 0)
			{
				std::vector<const FUiWidget*> Widgets;
				CollectUiWidgets(Document, Widgets);
				Hit = FWidgetRef{Shown[Index], Widgets[static_cast<std::size_t>(WidgetIndex)]->Name};
				break;
			}
		}
	}

	const bool bPressEdge = Input.PointerDown && !bPreviousPointerDown;
	const bool bReleaseEdge = !Input.PointerDown && bPreviousPointerDown;
	if (Input.HasPointer && (Input.Pointer != LastPointer || bPressEdge))
	{
		Navigating = false;
	}
	Hovered = Hit;
	if (bPressEdge && Input.HasPointer)
	{
		// Pressing on empty space stores an empty reference, so a release over a widget later does
		// not click it. The focus is left where it was.
		Pressed = Hit;
		if (!Hit.IsEmpty())
		{
			Focused = Hit;
		}
	}
	// Follows the widget that was pressed and not the one under the pointer, so a drag goes on
	// outside the slider. It also runs in the frame of the press, which makes the slider jump to
	// the pointer at once.
	if (!Pressed.IsEmpty() && Input.PointerDown && Input.HasPointer)
	{
		const auto ShownAt = std::find(Shown.begin(), Shown.end(), Pressed.Screen);
		if (ShownAt != Shown.end())
		{
			SetSliderFromPointer(Pressed, Layouts[static_cast<std::size_t>(ShownAt - Shown.begin())], Input.Pointer);
		}
	}
	if (bReleaseEdge)
	{
		// A click needs press and release on the same widget, so moving away before letting go
		// cancels it.
		if (!Pressed.IsEmpty() && Pressed == Hit)
		{
			const FUiWidget* Widget = FindWidget(Pressed.Screen, Pressed.Widget);
			if (Widget && Widget->Type != EUiWidgetType::Slider)
			{
				Activate(Pressed);
			}
		}
		Pressed = FWidgetRef();
	}
	if (!Input.PointerDown && !bReleaseEdge)
	{
		Pressed = FWidgetRef();
	}
	Navigate(Input);
	// Stays true during a drag that has left the widget, so the rest of the program can tell that
	// the pointer is still in use by the UI.
	PointerOverUi = !Hit.IsEmpty() || !Pressed.IsEmpty();
	bPreviousPointerDown = Input.PointerDown;
	bPreviousUp = Input.Up;
	bPreviousDown = Input.Down;
	bPreviousLeft = Input.Left;
	bPreviousRight = Input.Right;
	bPreviousConfirm = Input.Confirm;
	// Without a pointer a position outside the surface is stored, so its return counts as movement
	// and ends navigation mode.
	LastPointer = Input.HasPointer ? Input.Pointer : glm::vec2(-1.0f, -1.0f);
	for (const std::string& Name : Shown)
	{
		AdvanceBlends(Name, DeltaSeconds);
	}
}

std::vector<FUiEvent> FUiSystem::TakeEvents()
{
	std::vector<FUiEvent> Taken = std::move(Events);
	// A moved-from vector is valid but its contents are not specified, so it is cleared to start
	// the next batch empty.
	Events.clear();
	return Taken;
}

// Adds to the keyboard state and never takes away from it, so it must run before Update. The stick
// acts as a button beyond 0.6: a reading of 0.5 does nothing, and holding 0.8 is one press until
// it falls back.
void AddUiGamepad(FUiInput& Input, const FGamepadReading& Gamepad)
{
	if (!Gamepad.bConnected)
	{
		return;
	}
	Input.Up = Input.Up || Gamepad.LeftStickY > 0.6f;
	Input.Down = Input.Down || Gamepad.LeftStickY < -0.6f;
	Input.Left = Input.Left || Gamepad.LeftStickX < -0.6f;
	Input.Right = Input.Right || Gamepad.LeftStickX > 0.6f;
	Input.Confirm = Input.Confirm || Gamepad.bA;
}

const char* GetUiEventTypeName(EUiEventType Type)
{
	switch (Type)
	{
	case EUiEventType::Value:
		return "value";
	case EUiEventType::Toggle:
		return "toggle";
	default:
		return "click";
	}
}

const char* GetUiHandlerSuffix(EUiEventType Type)
{
	switch (Type)
	{
	case EUiEventType::Value:
		return "OnValue";
	case EUiEventType::Toggle:
		return "OnToggle";
	default:
		return "OnClick";
	}
}

// Builds an identifier: a click on "Play Button" gives "Play_Button_OnClick". A leading digit gets
// an underscore in front, so "2nd" becomes "_2nd_OnClick". Each byte is replaced separately, so a
// two-byte UTF-8 letter turns into two underscores.
std::string MakeUiHandlerName(std::string_view Widget, EUiEventType Type)
{
	std::string Name;
	// Ten covers the longest addition: a leading underscore, the separator and the eight letters
	// of "OnToggle".
	Name.reserve(Widget.size() + 10);
	for (const char Character : Widget)
	{
		Name.push_back(IsAsciiLetterOrDigit(Character) ? Character : '_');
	}
	if (Name.empty() || (Name.front() >= '0' && Name.front() <= '9'))
	{
		Name.insert(Name.begin(), '_');
	}
	Name += '_';
	Name += GetUiHandlerSuffix(Type);
	return Name;
}

// Replaces all leading dots and a single dot or space at the end; the rest stays. "..Menu" becomes
// "__Menu", "Menu." becomes "Menu_", and "Main.Menu" is unchanged.
std::string GetUiScreenScriptName(std::string_view Screen)
{
	std::string Name(Screen);
	for (char& Character : Name)
	{
		if (Character != '.')
		{
			break;
		}
		Character = '_';
	}
	if (!Name.empty() && (Name.back() == '.' || Name.back() == ' '))
	{
		Name.back() = '_';
	}
	return Name;
}
