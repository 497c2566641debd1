/*
 * Appends JSON text to the end of a caller's string, picking the writer by the type a field value
 * holds. Single floats and the items of vectors and rotations share one encoder, so a number is
 * written alike in either place. Nothing already in the string is changed.
 */
#include "JsonTextWrite.h"

#include "KorvoCore/FormatVersion.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <initializer_list>

namespace
{
// An empty text passes and is written as two quotes.
bool IsPlainAscii(std::string_view Text)
{
	for (const char Character : Text)
	{
		const auto Byte = static_cast<unsigned char>(Character);
		if (Byte < 0x20 || Byte > 0x7E || Byte == '"' || Byte == '\\')
		{
			return false;
		}
	}
	return true;
}

// The opening bracket goes where the text stands; Depth indents only what follows. At Depth 1
// items get two tabs and the closing bracket one.
void AppendFloatList(std::string& Out, std::initializer_list<float> Items, std::size_t Depth)
{
	Out += "[\n";
	bool bFirst = true;
	for (const float Item : Items)
	{
		if (!bFirst)
		{
			Out += ",\n";
		}
		bFirst = false;
		Out.append(Depth + 1, '\t');
		AppendJsonFloat(Out, Item);
	}
	Out += '\n';
	Out.append(Depth, '\t');
	Out += ']';
}
} // namespace

void AppendJsonString(std::string& Out, std::string_view Text)
{
	if (IsPlainAscii(Text))
	{
		Out += '"';
		Out += Text;
		Out += '"';
		return;
	}
	// Escapes, other scripts and broken UTF-8 are rare: the library writes them itself.
	Out += FOrderedJson(std::string(Text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AppendJsonInteger(std::string& Out, std::int64_t Value)
{
	// The longest 64-bit integer takes 20 characters with its sign, so the conversion cannot run
	// out of room.
	char Buffer[24];
	const std::to_chars_result Written = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
	Out.append(Buffer, static_cast<std::size_t>(Written.ptr - Buffer));
}

std::variant<std::int64_t, double> EncodeJsonFloat(float Value)
{
	char Buffer[32];
	const std::to_chars_result Written = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
	const std::string_view Text(Buffer, static_cast<std::size_t>(Written.ptr - Buffer));
	// The shortest text keeps float noise out: 0.1f becomes the double 0.1, not 0.10000000149.
	// 1e10f is shortest as 1e+10, so it stays a double.
	if (Text.find_first_of(".eE") == std::string_view::npos)
	{
		std::int64_t Whole = 0;
		std::from_chars(Text.data(), Text.data() + Text.size(), Whole);
		return Whole;
	}
	double Number = 0.0;
	std::from_chars(Text.data(), Text.data() + Text.size(), Number);
	return Number;
}

void AppendJsonFloat(std::string& Out, float Value)
{
	const std::variant<std::int64_t, double> Number = EncodeJsonFloat(Value);
	if (const std::int64_t* Whole = std::get_if<std::int64_t>(&Number))
	{
		AppendJsonInteger(Out, *Whole);
		return;
	}
	char Digits[64];
	// The library's own routine keeps the digits the same as in its dump.
	const char* End = nlohmann::detail::to_chars(Digits, Digits + sizeof(Digits), std::get<double>(Number));
	Out.append(Digits, static_cast<std::size_t>(End - Digits));
}

void AppendJsonFieldValue(std::string& Out, const FFieldValue& Value, std::size_t Depth)
{
	switch (GetFieldValueType(Value))
	{
	case EFieldType::Bool:
		Out += std::get<bool>(Value) ? "true" : "false";
		return;
	case EFieldType::Int32:
		AppendJsonInteger(Out, std::get<std::int32_t>(Value));
		return;
	case EFieldType::Float:
		AppendJsonFloat(Out, std::get<float>(Value));
		return;
	case EFieldType::String:
		AppendJsonString(Out, std::get<std::string>(Value));
		return;
	case EFieldType::Vec3:
	{
		const glm::vec3& Vector = std::get<glm::vec3>(Value);
		AppendFloatList(Out, {Vector.x, Vector.y, Vector.z}, Depth);
		return;
	}
	case EFieldType::Quat:
	{
		const glm::quat& Rotation = std::get<glm::quat>(Value);
		// The scalar part w is written last, though glm's quaternion constructor takes it first.
		AppendFloatList(Out, {Rotation.x, Rotation.y, Rotation.z, Rotation.w}, Depth);
		return;
	}
	}
	// Each case above returns, so only a type the switch does not list gets here.
	Out += "null";
}
