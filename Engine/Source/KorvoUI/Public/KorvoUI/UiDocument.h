#pragma once

// A screen document: a few screen-wide settings and one widget tree under a single root,
// held by value. Widgets are addressed by name (exact, case-sensitive) or by their index
// in depth-first pre-order (root 0). The records carry no behaviour and no caches.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The numeric values follow the name tables and never change: files and messages use them.
enum class EUiWidgetType : std::uint8_t
{
	Panel,
	Image,
	Text,
	Button,
	ProgressBar,
	Slider,
	Checkbox,
	Crosshair,
	Shape,
};
enum class EUiScaleMode : std::uint8_t
{
	ConstantPixelSize,
	ScaleWithScreen,
};
enum class EUiAlign : std::uint8_t
{
	Start,
	Center,
	End,
	Stretch,
};
enum class EUiLayout : std::uint8_t
{
	Free,
	Horizontal,
	Vertical,
};
enum class EUiHAlign : std::uint8_t
{
	Left,
	Center,
	Right,
};
enum class EUiVAlign : std::uint8_t
{
	Top,
	Middle,
	Bottom,
};
enum class EUiFillDirection : std::uint8_t
{
	LeftToRight,
	RightToLeft,
	BottomToTop,
	TopToBottom,
};
enum class EUiShape : std::uint8_t
{
	Rectangle,
	Ellipse,
	Triangle,
	Diamond,
	Line,
};

inline constexpr std::array<std::string_view, 9> WidgetTypeNames = {
    "Panel", "Image", "Text", "Button", "ProgressBar", "Slider", "Checkbox", "Crosshair", "Shape"};
inline constexpr std::array<std::string_view, 2> ScaleModeNames = {"ConstantPixelSize", "ScaleWithScreen"};
inline constexpr std::array<std::string_view, 4> AlignNames = {"Start", "Center", "End", "Stretch"};
inline constexpr std::array<std::string_view, 3> LayoutNames = {"Free", "Horizontal", "Vertical"};
inline constexpr std::array<std::string_view, 3> HAlignNames = {"Left", "Center", "Right"};
inline constexpr std::array<std::string_view, 3> VAlignNames = {"Top", "Middle", "Bottom"};
inline constexpr std::array<std::string_view, 4> DirectionNames = {"LeftToRight", "RightToLeft", "BottomToTop",
                                                                   "TopToBottom"};
inline constexpr std::array<std::string_view, 5> ShapeNames = {"Rectangle", "Ellipse", "Triangle", "Diamond", "Line"};

struct FUiWidget
{
	std::string Name;
	EUiWidgetType Type = EUiWidgetType::Panel;
	bool Visible = true;
	bool Enabled = true;
	float Opacity = 1.0f;
	glm::vec2 AnchorMin{0.0f, 0.0f};
	glm::vec2 AnchorMax{0.0f, 0.0f};
	glm::vec2 OffsetMin{0.0f, 0.0f};
	glm::vec2 OffsetMax{100.0f, 40.0f};
	float FlexWeight = 0.0f;
	EUiAlign Align = EUiAlign::Start;
	EUiLayout Layout = EUiLayout::Free;
	glm::vec4 Padding{0.0f, 0.0f, 0.0f, 0.0f};
	float Spacing = 0.0f;
	bool ClipChildren = false;
	glm::vec4 Color{1.0f, 1.0f, 1.0f, 1.0f};
	std::string Image;
	glm::vec4 Slice{0.0f, 0.0f, 0.0f, 0.0f};
	std::string Text;
	std::string Font;
	float FontSize = 20.0f;
	glm::vec4 TextColor{1.0f, 1.0f, 1.0f, 1.0f};
	EUiHAlign HAlign = EUiHAlign::Left;
	EUiVAlign VAlign = EUiVAlign::Top;
	bool Wrap = false;
	std::string Action;
	glm::vec4 HoverColor{1.0f, 1.0f, 1.0f, 1.0f};
	glm::vec4 PressedColor{1.0f, 1.0f, 1.0f, 1.0f};
	glm::vec4 DisabledColor{0.5f, 0.5f, 0.5f, 1.0f};
	float Value = 0.0f;
	float Min = 0.0f;
	float Max = 1.0f;
	glm::vec4 FillColor{0.3f, 0.8f, 0.4f, 1.0f};
	EUiFillDirection Direction = EUiFillDirection::LeftToRight;
	bool Checked = false;
	float Gap = 4.0f;
	float Length = 8.0f;
	float Thickness = 2.0f;
	bool Dot = false;
	EUiShape Shape = EUiShape::Rectangle;
	float CornerRadius = 0.0f;
	float BorderWidth = 0.0f;
	glm::vec4 BorderColor{1.0f, 1.0f, 1.0f, 1.0f};
	bool Flip = false;
	float Transition = 0.0f;
	float HoverScale = 1.0f;
	float PressedScale = 1.0f;
	bool Shadow = false;
	glm::vec4 ShadowColor{0.0f, 0.0f, 0.0f, 0.5f};
	glm::vec2 ShadowOffset{0.0f, 4.0f};
	float ShadowBlur = 8.0f;
	bool Glow = false;
	glm::vec4 GlowColor{0.3f, 0.6f, 1.0f, 0.8f};
	float GlowSize = 8.0f;
	float SoftEdge = 0.0f;
	std::vector<FUiWidget> Children;
};

struct FUiDocument
{
	std::string Name = "Screen";
	glm::vec2 ReferenceSize{1920.0f, 1080.0f};
	EUiScaleMode ScaleMode = EUiScaleMode::ScaleWithScreen;
	float Match = 0.5f;
	FUiWidget Root;
};

const char* GetUiWidgetTypeName(EUiWidgetType Type);
// Exact, case-sensitive; false leaves OutType unchanged.
bool ParseUiWidgetType(std::string_view Text, EUiWidgetType& OutType);
bool UiWidgetTypeHasChildren(EUiWidgetType Type);
bool IsUiWidgetInteractive(EUiWidgetType Type);

// A widget with the starting values of its type (not validated).
FUiWidget MakeUiWidget(EUiWidgetType Type, std::string Name);
// A document whose Panel root "Root" covers the whole screen.
FUiDocument MakeUiDocument(std::string Name);

int CountUiWidgets(const FUiDocument& Document);
// First widget in pre-order with that name, or null.
FUiWidget* FindUiWidget(FUiDocument& Document, std::string_view Name);
const FUiWidget* FindUiWidget(const FUiDocument& Document, std::string_view Name);
// Entry i is the widget with index i.
void CollectUiWidgets(const FUiDocument& Document, std::vector<const FUiWidget*>& OutWidgets);
