/*
 * Turns brush settings into a text asset name and reads such names back. MakeBrushAsset sanitises
 * a copy of the brush and writes the shape followed by the settings that shape uses.
 * ParseBrushAsset splits the name, feeds each setting to ReadSetting and sanitises the result, so
 * settings missing from the name come back as defaults. SyncBrushModel stores the generated name
 * in the model beside the brush, which makes the name the link between the two components. A new
 * setting has to be added to the reader, the writer and the sanitiser together.
 */
#include "KorvoCore/Brush.h"

#include "KorvoCore/SanitizeValues.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
// The position of a name is the numeric value of its EBrushShape, since lookups cast in both
// directions. Reordering one without the other would rename shapes.
constexpr std::array<std::string_view, 7> ShapeNames = {"Box",         "Cylinder",    "Cone",       "Sphere",
                                                        "LinearStair", "CurvedStair", "SpiralStair"};

float ClampFloat(float Value, float Min, float Max, float Fallback)
{
	return ClampFinite(Value, Min, Max, Fallback);
}

glm::vec3 ClampSize(const glm::vec3& Size, const glm::vec3& Fallback)
{
	return {ClampFloat(Size.x, 0.01f, 10000.0f, Fallback.x), ClampFloat(Size.y, 0.01f, 10000.0f, Fallback.y),
	        ClampFloat(Size.z, 0.01f, 10000.0f, Fallback.z)};
}

// Shortest text that reads back as the same float.
std::string FormatFloat(float Value)
{
	char Buffer[32];
	const auto Result = std::to_chars(std::begin(Buffer), std::end(Buffer), Value);
	return std::string(Buffer, Result.ptr);
}

std::string Join(const glm::vec3& Value)
{
	return fmt::format("{},{},{}", FormatFloat(Value.x), FormatFloat(Value.y), FormatFloat(Value.z));
}

bool ParseFloat(std::string_view Text, float& OutValue)
{
	if (Text.empty())
	{
		return false;
	}
	// strtof needs a terminated string; it takes the sign, exponents and hexadecimal forms.
	const std::string Terminated(Text);
	char* End = nullptr;
	const float Value = std::strtof(Terminated.c_str(), &End);
	// The whole text must be consumed, so "1.5x" is refused. The finite check also refuses "nan",
	// "inf" and numbers too large for a float, which strtof returns as infinity. OutValue is left
	// alone on failure.
	if (End != Terminated.c_str() + Terminated.size() || !std::isfinite(Value))
	{
		return false;
	}
	OutValue = Value;
	return true;
}

bool ParseInt(std::string_view Text, std::int32_t& OutValue)
{
	float Value = 0.0f;
	// Whole numbers go through the float parser, so "1e2" reads as 100 while "2.5" is refused. The
	// limit of one million stays below 2^24, up to which a float holds every integer exactly, and
	// keeps the cast in range.
	if (!ParseFloat(Text, Value) || Value != std::trunc(Value) || std::abs(Value) > 1000000.0f)
	{
		return false;
	}
	OutValue = static_cast<std::int32_t>(Value);
	return true;
}

bool ParseVec3(std::string_view Text, glm::vec3& OutValue)
{
	const std::size_t First = Text.find(',');
	const std::size_t Second = First == std::string_view::npos ? First : Text.find(',', First + 1);
	if (Second == std::string_view::npos)
	{
		return false;
	}
	// A third comma stays in the last piece, where ParseFloat refuses it. The components are
	// written as they are read, so a bad y leaves x already changed; ParseBrushAsset discards the
	// brush in that case.
	return ParseFloat(Text.substr(0, First), OutValue.x) &&
	       ParseFloat(Text.substr(First + 1, Second - First - 1), OutValue.y) &&
	       ParseFloat(Text.substr(Second + 1), OutValue.z);
}

// Reads one Key=Value into the brush.
enum class ESettingResult
{
	Read,
	UnknownKey,
	BadValue,
};

// Takes any known key whatever the brush's shape, so a Box name may carry NumSteps. When a key
// appears twice, the later value replaces the earlier one. Ranges are not checked here but in
// SanitizeBrush.
ESettingResult ReadSetting(std::string_view Key, std::string_view Value, FBrushComponent& Brush)
{
	const auto Read = [](bool bRead)
	{
		return bRead ? ESettingResult::Read : ESettingResult::BadValue;
	};
	if (Key == "Size")
	{
		return Read(ParseVec3(Value, Brush.Size));
	}
	if (Key == "Sides")
	{
		return Read(ParseInt(Value, Brush.Sides));
	}
	if (Key == "NumSteps")
	{
		return Read(ParseInt(Value, Brush.NumSteps));
	}
	if (Key == "CounterClockwise")
	{
		if (Value != "0" && Value != "1")
		{
			return ESettingResult::BadValue;
		}
		Brush.bCounterClockwise = Value == "1";
		return ESettingResult::Read;
	}
	struct FFloatKey
	{
		std::string_view Name;
		float FBrushComponent::*Member;
	};
	// The plain float settings differ only in name and target, so a table of member pointers
	// replaces a branch for each. A new float setting needs just one more row.
	static constexpr FFloatKey FloatKeys[] = {
	    {"InnerRadius", &FBrushComponent::InnerRadius},     {"StepWidth", &FBrushComponent::StepWidth},
	    {"StepHeight", &FBrushComponent::StepHeight},       {"StepLength", &FBrushComponent::StepLength},
	    {"AngleOfCurve", &FBrushComponent::AngleOfCurve},   {"AddToFirstStep", &FBrushComponent::AddToFirstStep},
	    {"StepThickness", &FBrushComponent::StepThickness},
	};
	for (const FFloatKey& Float : FloatKeys)
	{
		if (Key == Float.Name)
		{
			return Read(ParseFloat(Value, Brush.*Float.Member));
		}
	}
	return ESettingResult::UnknownKey;
}
} // namespace

std::string_view GetBrushShapeName(EBrushShape Shape)
{
	const auto Index = static_cast<std::size_t>(Shape);
	// A value cast from outside the enum yields an empty name instead of reading past the array.
	return Index < ShapeNames.size() ? ShapeNames[Index] : std::string_view();
}

bool ParseBrushShape(std::string_view Text, EBrushShape& OutShape)
{
	for (std::size_t Index = 0; Index < ShapeNames.size(); ++Index)
	{
		if (Text == ShapeNames[Index])
		{
			OutShape = static_cast<EBrushShape>(Index);
			return true;
		}
	}
	return false;
}

FBrushComponent SanitizeBrush(const FBrushComponent& Brush)
{
	// A default brush supplies the fallback for each float. The integers need none, as std::clamp
	// can bring any integer into range.
	const FBrushComponent D;
	// Starting from a copy carries over the fields that have no range, such as Shape, Type and
	// bCounterClockwise.
	FBrushComponent R = Brush;
	R.Size = ClampSize(Brush.Size, D.Size);
	R.Sides = std::clamp(Brush.Sides, BrushMinSides, BrushMaxSides);
	R.InnerRadius = ClampFloat(Brush.InnerRadius, 0.0f, 10000.0f, D.InnerRadius);
	R.StepWidth = ClampFloat(Brush.StepWidth, 0.01f, 10000.0f, D.StepWidth);
	R.StepHeight = ClampFloat(Brush.StepHeight, 0.01f, 10000.0f, D.StepHeight);
	R.StepLength = ClampFloat(Brush.StepLength, 0.01f, 10000.0f, D.StepLength);
	R.NumSteps = std::clamp(Brush.NumSteps, 1, BrushMaxSteps);
	R.AngleOfCurve = ClampFloat(Brush.AngleOfCurve, 1.0f, 360.0f, D.AngleOfCurve);
	R.AddToFirstStep = ClampFloat(Brush.AddToFirstStep, 0.0f, 10000.0f, D.AddToFirstStep);
	R.StepThickness = ClampFloat(Brush.StepThickness, 0.01f, 10000.0f, D.StepThickness);
	return R;
}

// Only the settings the shape uses enter the name, so two boxes that differ in Sides alone share
// one name. A box of size 1, 2, 3 becomes "brush:Box;Size=1,2,3". Type is not written for any
// shape, so changing it leaves the name as it was.
TResult<std::string> MakeBrushAsset(const FBrushComponent& Brush)
{
	EBrushShape Shape = EBrushShape::Box;
	if (!ParseBrushShape(Brush.Shape, Shape))
	{
		return TResult<std::string>::Failure(fmt::format("Unknown brush shape '{}'", Brush.Shape));
	}
	// Writing sanitised values means brushes that clamp to the same settings get the same name: a
	// stair with NumSteps 0 is written with NumSteps=1.
	const FBrushComponent S = SanitizeBrush(Brush);
	std::string Name = fmt::format("brush:{}", GetBrushShapeName(Shape));
	const auto Add = [&Name](std::string_view Key, const std::string& Value)
	{
		Name += fmt::format(";{}={}", Key, Value);
	};
	const std::string CounterClockwise = S.bCounterClockwise ? "1" : "0";
	switch (Shape)
	{
	case EBrushShape::Box:
		Add("Size", Join(S.Size));
		break;
	case EBrushShape::Cylinder:
	case EBrushShape::Cone:
	case EBrushShape::Sphere:
		Add("Size", Join(S.Size));
		Add("Sides", std::to_string(S.Sides));
		break;
	case EBrushShape::LinearStair:
		Add("StepWidth", FormatFloat(S.StepWidth));
		Add("StepHeight", FormatFloat(S.StepHeight));
		Add("StepLength", FormatFloat(S.StepLength));
		Add("NumSteps", std::to_string(S.NumSteps));
		Add("AddToFirstStep", FormatFloat(S.AddToFirstStep));
		break;
	case EBrushShape::CurvedStair:
		Add("InnerRadius", FormatFloat(S.InnerRadius));
		Add("StepWidth", FormatFloat(S.StepWidth));
		Add("StepHeight", FormatFloat(S.StepHeight));
		Add("NumSteps", std::to_string(S.NumSteps));
		Add("AngleOfCurve", FormatFloat(S.AngleOfCurve));
		Add("CounterClockwise", CounterClockwise);
		Add("AddToFirstStep", FormatFloat(S.AddToFirstStep));
		break;
	case EBrushShape::SpiralStair:
		Add("InnerRadius", FormatFloat(S.InnerRadius));
		Add("StepWidth", FormatFloat(S.StepWidth));
		Add("StepHeight", FormatFloat(S.StepHeight));
		Add("StepThickness", FormatFloat(S.StepThickness));
		Add("NumSteps", std::to_string(S.NumSteps));
		Add("AngleOfCurve", FormatFloat(S.AngleOfCurve));
		Add("CounterClockwise", CounterClockwise);
		break;
	}
	return TResult<std::string>::Success(std::move(Name));
}

TResult<FBrushComponent> ParseBrushAsset(std::string_view Name)
{
	using FResult = TResult<FBrushComponent>;
	constexpr std::string_view Prefix = "brush:";
	if (!Name.starts_with(Prefix))
	{
		return FResult::Failure(fmt::format("'{}' is not a brush asset name", Name));
	}
	std::vector<std::string_view> Parts;
	std::string_view Rest = Name.substr(Prefix.size());
	for (;;)
	{
		const std::size_t Cut = Rest.find(';');
		// At the last part Cut is npos, and substr then takes all that remains. At least one part
		// is pushed even for a bare "brush:", which is why Parts[0] can be read without a check. A
		// trailing ';' adds an empty part, which fails below for want of '='.
		Parts.push_back(Rest.substr(0, Cut));
		if (Cut == std::string_view::npos)
		{
			break;
		}
		Rest.remove_prefix(Cut + 1);
	}
	FBrushComponent Brush;
	EBrushShape Shape = EBrushShape::Box;
	if (!ParseBrushShape(Parts[0], Shape))
	{
		return FResult::Failure(fmt::format("Unknown brush shape '{}' in '{}'", Parts[0], Name));
	}
	Brush.Shape = std::string(Parts[0]);
	for (std::size_t Index = 1; Index < Parts.size(); ++Index)
	{
		const std::string_view Part = Parts[Index];
		const std::size_t Equals = Part.find('=');
		if (Equals == std::string_view::npos)
		{
			return FResult::Failure(fmt::format("Brush setting '{}' has no value in '{}'", Part, Name));
		}
		const std::string_view Key = Part.substr(0, Equals);
		const std::string_view Value = Part.substr(Equals + 1);
		switch (ReadSetting(Key, Value, Brush))
		{
		case ESettingResult::Read:
			break;
		case ESettingResult::UnknownKey:
			return FResult::Failure(fmt::format("Unknown brush setting '{}' in '{}'", Key, Name));
		case ESettingResult::BadValue:
			return FResult::Failure(fmt::format("Bad value '{}' for brush setting '{}' in '{}'", Value, Key, Name));
		}
	}
	// Numbers that parse but lie out of range are clamped rather than refused, so Sides=-5 comes
	// back as BrushMinSides.
	return FResult::Success(SanitizeBrush(Brush));
}

void SyncBrushModel(const FBrushComponent& Brush, FModelComponent& Model)
{
	TResult<std::string> Name = MakeBrushAsset(Brush);
	// With an unknown shape the model keeps the asset it had. An equal name is not assigned again.
	if (Name && Name.Value != Model.Asset)
	{
		Model.Asset = std::move(Name.Value);
	}
}

void SyncBrushModels(FRegistry& Registry)
{
	Registry.Each<FBrushComponent, FModelComponent>([](FEntity, FBrushComponent& Brush, FModelComponent& Model)
	                                                { SyncBrushModel(Brush, Model); });
}
