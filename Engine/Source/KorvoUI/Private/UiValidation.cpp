/*
 * Checks a UI document against the limits that the rest of the UI code relies on and reports the
 * first rule broken. ValidateUiDocument tests the document's own fields, then FValidator walks the
 * widget tree from the root, parent before children. The name set and the widget counter are
 * shared by the whole walk, so each document needs a fresh validator. The small predicates below
 * are written so that NaN fails them.
 */
#include "KorvoUI/UiValidation.h"

#include "KorvoCore/PathText.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <string>
#include <unordered_set>

namespace
{
// Shortest text that reads back to the same float, plain or exponent by length (1e+05).
std::string FormatShortest(float Value)
{
	char Buffer[32];
	// to_chars writes no terminating zero, so the string is cut at the returned pointer.
	const std::to_chars_result Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
	return std::string(Buffer, Result.ptr);
}

// Inclusive at both ends; NaN fails.
bool IsInRange(float Value, float Low, float High)
{
	return Value >= Low && Value <= High;
}

bool IsWithinOffset(float Value)
{
	// NaN compares false here and is refused like a value that is too large.
	return std::fabs(Value) <= MaxUiOffset;
}

struct FValidator
{
	std::unordered_set<std::string> SeenNames;
	int WidgetCount = 0;

	FStatus Check(const FUiWidget& Widget, const std::string& Path, int Depth, bool bIsRoot);
};

FStatus Fail(const std::string& Label, std::string_view Rule)
{
	return FStatus::Failure(fmt::format("{}: {}", Label, Rule));
}

FStatus FValidator::Check(const FUiWidget& Widget, const std::string& Path, int Depth, bool bIsRoot)
{
	// Path tells where the widget sits, for example Root/Children[2]/Children[0], which still
	// locates it when its name is empty or a duplicate.
	const std::string Label = fmt::format("Widget '{}' ({})", Widget.Name, Path);
	// Counted before anything else, so the walk stops at the first widget over the limit instead
	// of visiting the rest.
	if (++WidgetCount > MaxUiWidgets)
	{
		return FStatus::Failure(fmt::format("A UI screen may have at most {} widgets", MaxUiWidgets));
	}
	// The root has depth 0, so a widget at exactly MaxUiDepth still passes. Testing this before
	// the children are visited also bounds the recursion.
	if (Depth > MaxUiDepth)
	{
		return Fail(Label, fmt::format("widgets are nested deeper than {}", MaxUiDepth));
	}
	if (!IsValidName(Widget.Name))
	{
		return Fail(Label, fmt::format("the name must be 1 to {} letters, digits, spaces and . _ -", MaxUiNameLength));
	}
	// insert reports false when the name is already in the set. Widgets are looked up by name, so
	// a duplicate would be ambiguous.
	if (!SeenNames.insert(Widget.Name).second)
	{
		return Fail(Label, "another widget has this name");
	}
	if (bIsRoot && Widget.Type != EUiWidgetType::Panel)
	{
		return Fail(Label, "the root must be a Panel");
	}
	if (!Widget.Children.empty() && !UiWidgetTypeHasChildren(Widget.Type))
	{
		return Fail(Label, fmt::format("a {} cannot have children", GetUiWidgetTypeName(Widget.Type)));
	}
	if (!IsInRange(Widget.Opacity, 0.0f, 1.0f))
	{
		return Fail(Label, "Opacity must be from 0 to 1");
	}
	for (int Axis = 0; Axis < 2; ++Axis)
	{
		if (!IsInRange(Widget.AnchorMin[Axis], 0.0f, 1.0f) || !IsInRange(Widget.AnchorMax[Axis], 0.0f, 1.0f))
		{
			return Fail(Label, "anchors must be from 0 to 1");
		}
		// Both anchors have passed the range test by now, so neither is NaN and this comparison
		// can be relied on. Equal anchors are allowed.
		if (Widget.AnchorMin[Axis] > Widget.AnchorMax[Axis])
		{
			return Fail(Label, "AnchorMin is past AnchorMax");
		}
		if (!IsWithinOffset(Widget.OffsetMin[Axis]) || !IsWithinOffset(Widget.OffsetMax[Axis]))
		{
			return Fail(Label, fmt::format("offsets must be numbers within {}", FormatShortest(MaxUiOffset)));
		}
	}
	if (!IsInRange(Widget.FlexWeight, 0.0f, 1000.0f))
	{
		return Fail(Label, "FlexWeight must be from 0 to 1000");
	}
	if (!IsInRange(Widget.Spacing, 0.0f, MaxUiOffset))
	{
		return Fail(Label, "Spacing must not be negative");
	}
	for (int Component = 0; Component < 4; ++Component)
	{
		// Padding and Slice each have four components, so one loop covers both.
		if (!IsInRange(Widget.Padding[Component], 0.0f, MaxUiOffset))
		{
			return Fail(Label, "Padding must not be negative");
		}
		if (!IsInRange(Widget.Slice[Component], 0.0f, MaxUiOffset))
		{
			return Fail(Label, "Slice must not be negative");
		}
	}
	for (const glm::vec4* Colour :
	     {&Widget.Color, &Widget.TextColor, &Widget.HoverColor, &Widget.PressedColor, &Widget.DisabledColor,
	      &Widget.FillColor, &Widget.BorderColor, &Widget.ShadowColor, &Widget.GlowColor})
	{
		if (!IsColor(*Colour))
		{
			return Fail(Label, "colours need four numbers from 0 to 1");
		}
	}
	if (!IsValidContentPath(Widget.Image) || !IsValidContentPath(Widget.Font))
	{
		return Fail(Label, "Image and Font must be files inside Content (no '..', drive or backslash)");
	}
	// The limit counts bytes, not characters, so text outside ASCII reaches it sooner. Tab and
	// line feed are allowed, but a carriage return is refused.
	if (Widget.Text.size() > 4096 || HasControlCharacter(Widget.Text, true))
	{
		return Fail(Label, "Text is too long or holds control characters");
	}
	// Unlike Text, an action may not hold tabs or line feeds either.
	if (Widget.Action.size() > 64 || HasControlCharacter(Widget.Action, false))
	{
		return Fail(Label, "Action is too long or holds control characters");
	}
	if (!IsInRange(Widget.FontSize, 1.0f, MaxUiFontSize))
	{
		return Fail(Label, fmt::format("FontSize must be from 1 to {}", FormatShortest(MaxUiFontSize)));
	}
	// Negating the comparison also refuses NaN. The finite tests are needed because an infinite
	// bound would pass both the comparison and the range test. SetWidgetValue clamps to these
	// bounds and needs them in order.
	if (!(Widget.Min < Widget.Max) || !std::isfinite(Widget.Max) || !std::isfinite(Widget.Min) ||
	    !IsInRange(Widget.Value, Widget.Min, Widget.Max))
	{
		return Fail(Label, "Min must be less than Max, with Value between them");
	}
	if (!IsInRange(Widget.Gap, 0.0f, MaxUiOffset) || !IsInRange(Widget.Length, 0.0f, MaxUiOffset) ||
	    !IsInRange(Widget.Thickness, 0.0f, MaxUiOffset))
	{
		return Fail(Label, "Gap, Length and Thickness must not be negative");
	}
	if (!IsInRange(Widget.CornerRadius, 0.0f, MaxUiOffset) || !IsInRange(Widget.BorderWidth, 0.0f, MaxUiOffset))
	{
		return Fail(Label, "CornerRadius and BorderWidth must not be negative");
	}
	if (!IsInRange(Widget.Transition, 0.0f, MaxUiTransition) ||
	    !IsInRange(Widget.HoverScale, MinUiButtonScale, MaxUiButtonScale) ||
	    !IsInRange(Widget.PressedScale, MinUiButtonScale, MaxUiButtonScale))
	{
		return Fail(Label,
		            fmt::format("Transition must be from 0 to {} seconds and HoverScale and PressedScale from {} to {}",
		                        FormatShortest(MaxUiTransition), FormatShortest(MinUiButtonScale),
		                        FormatShortest(MaxUiButtonScale)));
	}
	if (!IsInRange(Widget.ShadowBlur, 0.0f, MaxUiOffset) || !IsInRange(Widget.GlowSize, 0.0f, MaxUiOffset) ||
	    !IsInRange(Widget.SoftEdge, 0.0f, MaxUiOffset) || !IsWithinOffset(Widget.ShadowOffset.x) ||
	    !IsWithinOffset(Widget.ShadowOffset.y))
	{
		return Fail(
		    Label, "ShadowBlur, GlowSize and SoftEdge must not be negative and ShadowOffset must be a sensible number");
	}
	for (std::size_t Index = 0; Index < Widget.Children.size(); ++Index)
	{
		// The child's status is returned unchanged, so the caller sees the label of the widget
		// that failed and not that of its parents.
		FStatus Child = Check(Widget.Children[Index], fmt::format("{}/Children[{}]", Path, Index), Depth + 1, false);
		if (!Child)
		{
			return Child;
		}
	}
	return FStatus::Success();
}
} // namespace

bool IsValidName(std::string_view Name)
{
	if (Name.empty() || Name.size() > MaxUiNameLength)
	{
		return false;
	}
	for (const char Character : Name)
	{
		// Explicit ASCII ranges keep the result independent of the locale; bytes of multi-byte
		// UTF-8 characters are refused.
		const bool bLetter = (Character >= 'A' && Character <= 'Z') || (Character >= 'a' && Character <= 'z');
		const bool bDigit = Character >= '0' && Character <= '9';
		if (!bLetter && !bDigit && Character != ' ' && Character != '.' && Character != '_' && Character != '-')
		{
			return false;
		}
	}
	return true;
}

bool IsFiniteVec(const glm::vec2& Value)
{
	return std::isfinite(Value.x) && std::isfinite(Value.y);
}

bool IsColor(const glm::vec4& Value)
{
	for (int Component = 0; Component < 4; ++Component)
	{
		if (!IsInRange(Value[Component], 0.0f, 1.0f))
		{
			return false;
		}
	}
	return true;
}

bool IsValidContentPath(std::string_view Path)
{
	if (Path.empty())
	{
		// An empty path is valid and means that no file is set, so widgets without an image or
		// font pass.
		return true;
	}
	// Refusing a colon rules out drive prefixes such as C:, and refusing backslashes leaves the
	// forward slash as the only separator for the loop below.
	if (Path.size() > 260 || Path.front() == '/' || !CheckPathText(Path, "") || Path.find(':') != std::string_view::npos ||
	    Path.find('\\') != std::string_view::npos)
	{
		return false;
	}
	std::size_t Start = 0;
	for (;;)
	{
		const std::size_t End = Path.find('/', Start);
		const std::string_view Piece =
		    Path.substr(Start, End == std::string_view::npos ? std::string_view::npos : End - Start);
		// Checks one piece between slashes at a time. "UI/a.png" gives "UI" and "a.png" and
		// passes; "UI//a.png" and "UI/" both give an empty piece and fail, and ".." could climb
		// out of the folder.
		if (Piece.empty() || Piece == "." || Piece == "..")
		{
			return false;
		}
		if (End == std::string_view::npos)
		{
			return true;
		}
		Start = End + 1;
	}
}

bool HasControlCharacter(std::string_view Text, bool bAllowTabAndLineFeed)
{
	for (const char Character : Text)
	{
		// char may be signed, in which case UTF-8 bytes from 0x80 up would be negative and look
		// like control characters without this cast.
		const unsigned char Byte = static_cast<unsigned char>(Character);
		if (Byte < 32 && !(bAllowTabAndLineFeed && (Byte == 9 || Byte == 10)))
		{
			return true;
		}
	}
	return false;
}

FStatus ValidateUiDocument(const FUiDocument& Document)
{
	if (!IsValidName(Document.Name))
	{
		return FStatus::Failure(
		    fmt::format("The screen name must be 1 to {} letters, digits, spaces and . _ -", MaxUiNameLength));
	}
	// The lower bound also keeps the divisions by the reference size in ComputeUiScale away from
	// zero.
	if (!IsFiniteVec(Document.ReferenceSize) || !IsInRange(Document.ReferenceSize.x, 16.0f, 16384.0f) ||
	    !IsInRange(Document.ReferenceSize.y, 16.0f, 16384.0f))
	{
		return FStatus::Failure("The reference size must be from 16 to 16384 in both directions");
	}
	if (!IsInRange(Document.Match, 0.0f, 1.0f))
	{
		return FStatus::Failure("Match must be from 0 to 1");
	}
	FValidator Validator;
	// The walk starts at depth 0 with bIsRoot set, which adds the rule that the root is a Panel.
	return Validator.Check(Document.Root, "Root", 0, true);
}
