#pragma once

// The running user interface of a game: the loaded screens, which are shown and in which
// stacking order, the hovered, pressed and focused widgets, hover/press blends, and the
// events queued for scripts. Owned by the player (or the editor's play mode) and used only
// on its main-loop thread; nothing here blocks or locks.

#include "KorvoCore/Result.h"
#include "KorvoPlatform/PlatformInput.h"
#include "KorvoUI/UiDocument.h"
#include "KorvoUI/UiDrawList.h"
#include "KorvoUI/UiLayout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

inline constexpr std::uint64_t MaxUiScreens = 32;
inline constexpr std::size_t MaxUiEvents = 256;

// A widget named by screen and widget name; empty when Widget is empty.
struct FWidgetRef
{
	std::string Screen;
	std::string Widget;

	bool IsEmpty() const { return Widget.empty(); }
	bool operator==(const FWidgetRef&) const = default;
};

// What drawing needs to know of one screen's interaction state (widget indices, -1 for none).
struct FUiInteraction
{
	int Hovered = -1;
	int Pressed = -1;
	int Focused = -1;
	std::vector<float> HoverBlends;
	std::vector<float> PressBlends;
};

// One frame of input. The flags are levels; the system acts on their changes.
struct FUiInput
{
	bool HasPointer = false;
	glm::vec2 Pointer{0.0f, 0.0f};
	bool PointerDown = false;
	bool Up = false;
	bool Down = false;
	bool Left = false;
	bool Right = false;
	bool Confirm = false;
};

enum class EUiEventType : std::uint8_t
{
	Click = 0,
	Value = 1,
	Toggle = 2,
};

struct FUiEvent
{
	EUiEventType Type = EUiEventType::Click;
	std::string Screen;
	std::string Widget;
	std::string Action;
	float Value = 0.0f;
	bool Checked = false;
};

using FUiWidgetChange = std::function<FStatus(FUiWidget&)>;

class FUiSystem
{
public:
	// Validates the document first; the new screen is not shown.
	FStatus AddScreen(FUiDocument Document);
	bool RemoveScreen(std::string_view Name);
	// Showing a shown screen brings it to the top.
	FStatus Show(std::string_view Name);
	bool Hide(std::string_view Name);
	void HideAll();
	bool IsShown(std::string_view Name) const;

	// Pointers stay valid until the next AddScreen or RemoveScreen.
	FUiDocument* FindScreen(std::string_view Name);
	const FUiDocument* FindScreen(std::string_view Name) const;
	FUiDocument* FindShown(const std::string& Name);
	FUiWidget* FindWidget(std::string_view Screen, std::string_view Widget);

	const std::vector<std::string>& GetScreenNames() const { return ScreenNames; }
	const std::vector<std::string>& GetShownScreens() const { return Shown; }
	bool IsPointerOverUi() const { return PointerOverUi; }
	// True when a shown screen has a usable widget (the game then keeps the cursor free).
	bool WantsPointer() const;

	// Applies Change to a copy of the widget (without children), validates the copy on its
	// own and stores it only when valid. Raises no event.
	FStatus ChangeWidget(std::string_view Screen, std::string_view Widget, const FUiWidgetChange& Change);
	FStatus SetWidgetText(std::string_view Screen, std::string_view Widget, std::string Text);
	FStatus SetWidgetValue(std::string_view Screen, std::string_view Widget, float Value);
	FStatus SetWidgetVisible(std::string_view Screen, std::string_view Widget, bool bVisible);
	FStatus SetWidgetEnabled(std::string_view Screen, std::string_view Widget, bool bEnabled);
	FStatus SetWidgetChecked(std::string_view Screen, std::string_view Widget, bool bChecked);
	FStatus SetWidgetColor(std::string_view Screen, std::string_view Widget, const glm::vec4& Color);
	FStatus SetWidgetOpacity(std::string_view Screen, std::string_view Widget, float Opacity);
	FStatus SetWidgetImage(std::string_view Screen, std::string_view Widget, std::string Image);

	// Every shown screen, bottom first, in framebuffer pixels of a surface of that size.
	FUiDrawList BuildDrawList(const glm::vec2& SurfacePixels, IUiResources& Resources) const;

	// One frame of input over the shown screens; a negative dt makes every blend jump.
	void Update(const FUiInput& Input, const glm::vec2& SurfacePixels, float DeltaSeconds);
	// Oldest first; the queue is left empty.
	std::vector<FUiEvent> TakeEvents();

private:
	int IndexOf(std::string_view Name) const;
	static int IndexInDocument(const FUiDocument& Document, std::string_view Widget);
	void ClearReferencesTo(std::string_view Screen);
	void Emit(EUiEventType Type, const FWidgetRef& Reference, const FUiWidget& Widget);
	void Activate(const FWidgetRef& Reference);
	bool IsUsable(const FWidgetRef& Reference) const;
	std::vector<FWidgetRef> CollectFocusable() const;
	void SetSliderFromPointer(const FWidgetRef& Reference, const FUiLayout& Layout, const glm::vec2& Pointer);
	void Navigate(const FUiInput& Input);
	void AdvanceBlends(const std::string& Screen, float DeltaSeconds);

	std::vector<FUiDocument> Screens;
	std::unordered_map<std::string, std::vector<glm::vec2>> Blends;
	std::vector<std::string> ScreenNames;
	std::vector<std::string> Shown;
	std::vector<FUiEvent> Events;
	FWidgetRef Hovered;
	FWidgetRef Pressed;
	FWidgetRef Focused;
	bool PointerOverUi = false;
	bool Navigating = false;
	bool bPreviousPointerDown = false;
	bool bPreviousUp = false;
	bool bPreviousDown = false;
	bool bPreviousLeft = false;
	bool bPreviousRight = false;
	bool bPreviousConfirm = false;
	glm::vec2 LastPointer{-1.0f, -1.0f};
};

// ORs the first gamepad into the input: the left stick past 0.6 navigates, A confirms.
void AddUiGamepad(FUiInput& Input, const FGamepadReading& Gamepad);

// "click", "value" or "toggle" (any unknown value reads as click).
const char* GetUiEventTypeName(EUiEventType Type);
const char* GetUiHandlerSuffix(EUiEventType Type);
// The script function that receives a widget's event: "Play Button" + click gives "Play_Button_OnClick".
std::string MakeUiHandlerName(std::string_view Widget, EUiEventType Type);
// The script module that holds a screen's handlers.
std::string GetUiScreenScriptName(std::string_view Screen);
