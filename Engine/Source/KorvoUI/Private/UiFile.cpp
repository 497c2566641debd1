/*
 * Converts a UI document to JSON text and back. Saving writes the screen fields and then the
 * widget tree recursively, leaving out each property that equals the starting value of a new
 * widget of the same type. Loading parses the text, checks the kind of file, upgrades older
 * formats, reads the fields and the tree, and validates the finished document last. One property
 * table serves both directions, so a property added there is saved and loaded alike. Loading
 * reports problems through failure results, and an absent key keeps its starting value, which is
 * what makes the short files of the writer complete.
 */
#include "KorvoUI/UiFile.h"

#include "KorvoCore/JsonObjectReader.h"
#include "KorvoUI/UiValidation.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <span>

namespace
{
using FJson = FOrderedJson;

template <std::size_t N> std::string NamesOf(const std::array<std::string_view, N>& Names)
{
	return fmt::format("{}", fmt::join(Names, ", "));
}

FJson ToJson(const glm::vec2& Value)
{
	return FJson::array({Value.x, Value.y});
}
FJson ToJson(const glm::vec4& Value)
{
	return FJson::array({Value.x, Value.y, Value.z, Value.w});
}

// Reads typed values out of one JSON object; the first problem wins, the destination keeps
// its value when the key is absent or has the wrong form.
struct FReader
{
	// Borrowed, not owned: the JSON object must outlive the reader. Each method dereferences it
	// without a check, so it must be set and must hold a JSON object.
	const FJson* Object = nullptr;
	std::string Prefix;
	// Empty means that no read has failed so far. Callers run a batch of reads and test this once
	// at the end.
	std::string FirstError;

	// Returns null for an absent key, which lets callers tell "not given" from "given in the wrong
	// form". The pointer refers into the object and is valid only while that object is unchanged.
	const FJson* Find(const char* Key) const
	{
		const auto Found = Object->find(Key);
		return Found == Object->end() ? nullptr : &*Found;
	}

	// Later messages are dropped, so the user sees the problem that comes first in reading order.
	// With the prefix "Root 'Play'" a bad Opacity gives "Root 'Play': Opacity must be a number".
	void Fail(const std::string& Message)
	{
		if (FirstError.empty())
		{
			FirstError = fmt::format("{}: {}", Prefix, Message);
		}
	}

	void String(const char* Key, std::string& Out)
	{
		if (!ReadJsonText(*Object, "", Key, Out))
		{
			Fail(fmt::format("{} must be text", Key));
		}
	}

	void Float(const char* Key, float& Out)
	{
		// Starting from the current value means that a read which succeeds without finding the key
		// writes the same number back; float to double and back loses nothing.
		double Number = static_cast<double>(Out);
		if (!ReadJsonNumber(*Object, "", Key, Number))
		{
			Fail(fmt::format("{} must be a number", Key));
			return;
		}
		Out = static_cast<float>(Number);
	}

	void Bool(const char* Key, bool& Out)
	{
		if (!ReadJsonBool(*Object, "", Key, Out))
		{
			Fail(fmt::format("{} must be true or false", Key));
		}
	}

	template <int N, typename TVector> void Vector(const char* Key, TVector& Out)
	{
		// Works on a copy, so a list that fails halfway cannot leave Out with some new and some
		// old components. Filling it from Out first keeps the old vector when the key is absent.
		std::array<double, N> Numbers;
		for (int Index = 0; Index < N; ++Index)
		{
			Numbers[static_cast<std::size_t>(Index)] = static_cast<double>(Out[Index]);
		}
		if (!ReadJsonNumbers(*Object, "", Key, Numbers, ""))
		{
			Fail(fmt::format("{} must be {} numbers", Key, N));
			return;
		}
		for (int Index = 0; Index < N; ++Index)
		{
			Out[Index] = static_cast<float>(Numbers[static_cast<std::size_t>(Index)]);
		}
	}

	// The position of a name in Names is the numeric value of the enumerator, so the table and the
	// enum must keep the same order, starting at 0. The match is exact, including case. A value
	// that is not text and a text that is not in the table both end in the same error, which lists
	// the allowed names.
	template <typename TEnum, std::size_t N>
	void Enum(const char* Key, const std::array<std::string_view, N>& Names, TEnum& Out)
	{
		const FJson* Value = Find(Key);
		if (!Value)
		{
			return;
		}
		if (Value->is_string())
		{
			const std::string& Text = Value->get_ref<const std::string&>();
			for (std::size_t Index = 0; Index < N; ++Index)
			{
				if (Names[Index] == Text)
				{
					Out = static_cast<TEnum>(Index);
					return;
				}
			}
		}
		Fail(fmt::format("{} must be one of {}", Key, NamesOf(Names)));
	}
};

// One row per property from Visible to SoftEdge, in file order. The same table drives the
// writer (which leaves out starting values) and the reader.
template <typename TVisitor, typename... TWidgets> void VisitWidgetProperties(TVisitor&& Visit, TWidgets&... Widgets)
{
	// The pack expands to one argument per widget passed in. The reader passes one widget and its
	// visitor gets the key and a field to fill; the writer passes the widget and a fresh one, and
	// its visitor gets the key, the value and the starting value to compare.
	Visit("Visible", Widgets.Visible...);
	Visit("Enabled", Widgets.Enabled...);
	Visit("Opacity", Widgets.Opacity...);
	Visit("AnchorMin", Widgets.AnchorMin...);
	Visit("AnchorMax", Widgets.AnchorMax...);
	Visit("OffsetMin", Widgets.OffsetMin...);
	Visit("OffsetMax", Widgets.OffsetMax...);
	Visit("FlexWeight", Widgets.FlexWeight...);
	Visit("Align", Widgets.Align...);
	Visit("Layout", Widgets.Layout...);
	Visit("Padding", Widgets.Padding...);
	Visit("Spacing", Widgets.Spacing...);
	Visit("ClipChildren", Widgets.ClipChildren...);
	Visit("Color", Widgets.Color...);
	Visit("Image", Widgets.Image...);
	Visit("Slice", Widgets.Slice...);
	Visit("Text", Widgets.Text...);
	Visit("Font", Widgets.Font...);
	Visit("FontSize", Widgets.FontSize...);
	Visit("TextColor", Widgets.TextColor...);
	Visit("HAlign", Widgets.HAlign...);
	Visit("VAlign", Widgets.VAlign...);
	Visit("Wrap", Widgets.Wrap...);
	Visit("Action", Widgets.Action...);
	Visit("HoverColor", Widgets.HoverColor...);
	Visit("PressedColor", Widgets.PressedColor...);
	Visit("DisabledColor", Widgets.DisabledColor...);
	Visit("Value", Widgets.Value...);
	Visit("Min", Widgets.Min...);
	Visit("Max", Widgets.Max...);
	Visit("FillColor", Widgets.FillColor...);
	Visit("Direction", Widgets.Direction...);
	Visit("Checked", Widgets.Checked...);
	Visit("Gap", Widgets.Gap...);
	Visit("Length", Widgets.Length...);
	Visit("Thickness", Widgets.Thickness...);
	Visit("Dot", Widgets.Dot...);
	Visit("Shape", Widgets.Shape...);
	Visit("CornerRadius", Widgets.CornerRadius...);
	Visit("BorderWidth", Widgets.BorderWidth...);
	Visit("BorderColor", Widgets.BorderColor...);
	Visit("Flip", Widgets.Flip...);
	Visit("Transition", Widgets.Transition...);
	Visit("HoverScale", Widgets.HoverScale...);
	Visit("PressedScale", Widgets.PressedScale...);
	Visit("Shadow", Widgets.Shadow...);
	Visit("ShadowColor", Widgets.ShadowColor...);
	Visit("ShadowOffset", Widgets.ShadowOffset...);
	Visit("ShadowBlur", Widgets.ShadowBlur...);
	Visit("Glow", Widgets.Glow...);
	Visit("GlowColor", Widgets.GlowColor...);
	Visit("GlowSize", Widgets.GlowSize...);
	Visit("SoftEdge", Widgets.SoftEdge...);
}

// Picks the name table from the enum type at compile time, so reader and writer cannot use
// different tables for one property.
template <typename TEnum> const auto& NamesForEnum()
{
	if constexpr (std::is_same_v<TEnum, EUiAlign>)
		return AlignNames;
	else if constexpr (std::is_same_v<TEnum, EUiLayout>)
		return LayoutNames;
	else if constexpr (std::is_same_v<TEnum, EUiHAlign>)
		return HAlignNames;
	else if constexpr (std::is_same_v<TEnum, EUiVAlign>)
		return VAlignNames;
	else if constexpr (std::is_same_v<TEnum, EUiFillDirection>)
		return DirectionNames;
	else
	{
		// A new enum property without a branch above stops the build here instead of silently
		// using the shape names.
		static_assert(std::is_same_v<TEnum, EUiShape>);
		return ShapeNames;
	}
}

FJson WriteValue(bool Value)
{
	return Value;
}
FJson WriteValue(float Value)
{
	// Widening is exact, so narrowing the same number on load gives back the same float.
	return static_cast<double>(Value);
}
FJson WriteValue(const std::string& Value)
{
	return Value;
}
FJson WriteValue(const glm::vec2& Value)
{
	return ToJson(Value);
}
FJson WriteValue(const glm::vec4& Value)
{
	return ToJson(Value);
}
// The constraint keeps this template to enums, so the other property types go to the overloads
// above. The value indexes the name table directly and must therefore be one of the named
// enumerators.
template <typename TEnum>
requires std::is_enum_v<TEnum> FJson WriteValue(TEnum Value)
{
	return std::string(NamesForEnum<TEnum>()[static_cast<std::size_t>(Value)]);
}

void WriteWidget(const FUiWidget& Widget, FJson& Object)
{
	// The comparison base has to come from the same type, because ReadWidget also starts from
	// MakeUiWidget with the type and name in the file. If the two bases differed, omitted
	// properties would load with other values.
	const FUiWidget Start = MakeUiWidget(Widget.Type, Widget.Name);
	Object["Name"] = Widget.Name;
	Object["Type"] = GetUiWidgetTypeName(Widget.Type);
	VisitWidgetProperties(
	    [&Object](const char* Key, const auto& Value, const auto& StartValue)
	    {
		    // The comparison is exact, without tolerance, so even a tiny change from the starting
		    // value is saved.
		    if (!(Value == StartValue))
		    {
			    Object[Key] = WriteValue(Value);
		    }
	    },
	    Widget, Start);
	// A widget without children gets no key at all; the reader takes a missing list as no
	// children.
	if (!Widget.Children.empty())
	{
		FJson Children = FJson::array();
		for (const FUiWidget& Child : Widget.Children)
		{
			FJson ChildObject = FJson::object();
			WriteWidget(Child, ChildObject);
			Children.push_back(std::move(ChildObject));
		}
		Object["Children"] = std::move(Children);
	}
}

struct FWidgetReadState
{
	// Counts widgets over the whole tree, not per branch, because the same state is passed by
	// reference through the recursion.
	int Counter = 0;
};

// Reads one widget and then its children, depth first. The first failure anywhere in the subtree
// is handed up unchanged, and the partly built widget is discarded.
TResult<FUiWidget> ReadWidget(const FJson& Value, const std::string& Path, int Depth, FWidgetReadState& State)
{
	if (!Value.is_object())
	{
		return TResult<FUiWidget>::Failure(fmt::format("{}: a widget must be an object", Path));
	}
	// Checked before any child is visited, so hostile nesting in the JSON cannot drive this
	// recursion past the limit. The root has depth 0, so depth MaxUiDepth itself is still
	// accepted. The counter goes up before the comparison, so exactly MaxUiWidgets widgets pass
	// and the next one fails.
	if (Depth > MaxUiDepth || ++State.Counter > MaxUiWidgets)
	{
		return TResult<FUiWidget>::Failure(
		    fmt::format("{}: the screen has too many widgets or is nested too deep", Path));
	}
	// Name and Type are read first with their own reader, because the type decides the starting
	// values that the remaining properties are laid over.
	FReader Identity{&Value, Path, {}};
	std::string Name;
	// A widget without a Type key is read as a Panel.
	std::string TypeText = "Panel";
	Identity.String("Name", Name);
	Identity.String("Type", TypeText);
	EUiWidgetType Type = EUiWidgetType::Panel;
	if (!ParseUiWidgetType(TypeText, Type))
	{
		Identity.Fail(fmt::format("the Type '{}' is not one of {}", TypeText, NamesOf(WidgetTypeNames)));
	}
	if (!Identity.FirstError.empty())
	{
		return TResult<FUiWidget>::Failure(Identity.FirstError);
	}
	FUiWidget Widget = MakeUiWidget(Type, Name);
	// Errors from here on carry the name as well as the path, for example "Root/Children[2]
	// 'Play'".
	FReader Properties{&Value, fmt::format("{} '{}'", Path, Name), {}};
	VisitWidgetProperties(
	    [&Properties](const char* Key, auto& Field)
	    {
		    using TValue = std::decay_t<decltype(Field)>;
		    // The C++ type of the field selects the JSON form that is accepted. Anything outside
		    // the five listed types is treated as an enum and must have a table in NamesForEnum.
		    if constexpr (std::is_same_v<TValue, bool>)
			    Properties.Bool(Key, Field);
		    else if constexpr (std::is_same_v<TValue, float>)
			    Properties.Float(Key, Field);
		    else if constexpr (std::is_same_v<TValue, std::string>)
			    Properties.String(Key, Field);
		    else if constexpr (std::is_same_v<TValue, glm::vec2>)
			    Properties.Vector<2>(Key, Field);
		    else if constexpr (std::is_same_v<TValue, glm::vec4>)
			    Properties.Vector<4>(Key, Field);
		    else
			    Properties.Enum(Key, NamesForEnum<TValue>(), Field);
	    },
	    Widget);
	if (!Properties.FirstError.empty())
	{
		return TResult<FUiWidget>::Failure(Properties.FirstError);
	}
	if (const FJson* Children = Properties.Find("Children"))
	{
		if (!Children->is_array())
		{
			return TResult<FUiWidget>::Failure(fmt::format("{}: Children must be a list", Properties.Prefix));
		}
		for (std::size_t Index = 0; Index < Children->size(); ++Index)
		{
			// The path grows with each level: the second child of the root's first child is
			// "Root/Children[0]/Children[1]". Depth rises by one, while the counter in State
			// carries on.
			TResult<FUiWidget> Child =
			    ReadWidget((*Children)[Index], fmt::format("{}/Children[{}]", Path, Index), Depth + 1, State);
			if (!Child)
			{
				return Child;
			}
			Widget.Children.push_back(std::move(Child.Value));
		}
	}
	return TResult<FUiWidget>::Success(std::move(Widget));
}
} // namespace

std::string SerializeUiDocument(const FUiDocument& Document)
{
	FJson Screen = FJson::object();
	Screen["Type"] = "UI";
	Screen["Version"] = UiFileVersion;
	Screen["Name"] = Document.Name;
	Screen["ReferenceSize"] = ToJson(Document.ReferenceSize);
	// The reader looks the mode up in the same table, so its order must match the enumerators.
	Screen["ScaleMode"] = std::string(ScaleModeNames[static_cast<std::size_t>(Document.ScaleMode)]);
	Screen["Match"] = static_cast<double>(Document.Match);
	FJson Root = FJson::object();
	WriteWidget(Document.Root, Root);
	Screen["Root"] = std::move(Root);
	// Scripts can set any text; the format dump replaces invalid UTF-8, so saving never throws.
	return DumpFormatJson(Screen, GetUiFormatInfo());
}

TResult<FUiDocument> ParseUiDocument(std::string_view Text)
{
	FJson Screen;
	ParseOrderedJsonText(Text, Screen);
	KeepFirstRootValues(Text, {GetUiFormatInfo().VersionKey}, Screen);
	// Valid JSON whose top level is a list or a plain value is refused here too, as the lookups
	// below need an object.
	if (Screen.is_discarded() || !Screen.is_object())
	{
		return TResult<FUiDocument>::Failure("The UI file is not valid JSON");
	}
	// The kind is checked before the upgrade, so the upgrade steps never run on JSON that belongs
	// to something else.
	const auto Type = Screen.find("Type");
	if (Type == Screen.end() || !Type->is_string() || Type->get_ref<const std::string&>() != "UI")
	{
		return TResult<FUiDocument>::Failure("The file is not a UI screen (its Type is not \"UI\")");
	}
	// Must come before the fields are read, since the readers below know only the current layout
	// of the file.
	TResult<std::int32_t> Upgraded = UpgradeFormat(Screen, GetUiFormatInfo());
	if (!Upgraded)
	{
		return TResult<FUiDocument>::Failure(Upgraded.Error);
	}
	// Supplies the value of each screen field that the file leaves out; without a Name key the
	// document stays "Screen".
	FUiDocument Document = MakeUiDocument("Screen");
	FReader Reader{&Screen, "The screen", {}};
	Reader.String("Name", Document.Name);
	Reader.Vector<2>("ReferenceSize", Document.ReferenceSize);
	Reader.Enum("ScaleMode", ScaleModeNames, Document.ScaleMode);
	Reader.Float("Match", Document.Match);
	if (!Reader.FirstError.empty())
	{
		return TResult<FUiDocument>::Failure(Reader.FirstError);
	}
	// Unlike the other screen fields, the root has no fallback: a file without it is an error.
	const FJson* Root = Reader.Find("Root");
	if (!Root)
	{
		return TResult<FUiDocument>::Failure("The UI file has no Root");
	}
	FWidgetReadState State;
	TResult<FUiWidget> RootWidget = ReadWidget(*Root, "Root", 0, State);
	if (!RootWidget)
	{
		return TResult<FUiDocument>::Failure(RootWidget.Error);
	}
	Document.Root = std::move(RootWidget.Value);
	// The reader has checked only JSON forms, names from the tables, depth and widget count. This
	// check sees the document as a whole, after the starting values have been filled in.
	if (FStatus Valid = ValidateUiDocument(Document); !Valid)
	{
		return TResult<FUiDocument>::Failure(Valid.Error);
	}
	return TResult<FUiDocument>::Success(std::move(Document));
}

const FFormatInfo& GetUiFormatInfo()
{
	// Built on the first call and kept until the program ends, so callers may hold on to the
	// reference.
	static const FFormatInfo Info{"UI screen", ".kui", "Version", false, UiFileVersion, {}, 1, '\t'};
	return Info;
}
