/*
 * Converts a field value to JSON and back, with the field's type choosing the JSON shape.
 * FieldValueToJson takes that type from the value itself, while FieldValueFromJson must be told
 * it, since the number 5 could be an Int32 or a Float. Reading reports a mismatch as a failure
 * with a message. Writing has no failure path, so IsFiniteFieldValue lets a caller find out
 * beforehand whether a float would be altered.
 */
#include "KorvoCore/FieldValueJson.h"

#include "JsonTextWrite.h"

#include "KorvoCore/JsonObjectReader.h"
#include "KorvoCore/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace
{
FOrderedJson FloatToJson(float Value)
{
	// JSON has no number for NaN or infinity, and nlohmann would print them as null.
	if (!std::isfinite(Value))
	{
		FLog::Write(ELogVerbosity::Warning, "Scene", "A non-finite float was written to a scene as 0");
		return FOrderedJson(0.0);
	}
	// The encoded number comes as a variant; the visit builds the JSON from whichever number type
	// it holds.
	return std::visit([](auto Number) { return FOrderedJson(Number); }, EncodeJsonFloat(Value));
}

// Count is deduced from the caller's array, so the length check and the buffer cannot disagree.
// OutValues is filled as it goes: after a failure on [1, "a", 3] its first element is already
// overwritten.
template <std::size_t Count> bool ReadFloatArray(const FOrderedJson& Json, float (&OutValues)[Count])
{
	if (!Json.is_array() || Json.size() != Count)
	{
		return false;
	}
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		if (!ReadJsonFloatValue(Json[Index], OutValues[Index]))
		{
			return false;
		}
	}
	return true;
}

TResult<FFieldValue> Expected(const char* Expectation, EFieldType Type)
{
	return TResult<FFieldValue>::Failure(
	    fmt::format("expected {} for a {} field", Expectation, FieldTypeToString(Type)));
}
} // namespace

FOrderedJson FieldValueToJson(const FFieldValue& Value)
{
	switch (GetFieldValueType(Value))
	{
	case EFieldType::Bool:
		return FOrderedJson(std::get<bool>(Value));
	case EFieldType::Int32:
		return FOrderedJson(std::get<std::int32_t>(Value));
	case EFieldType::Float:
		return FloatToJson(std::get<float>(Value));
	case EFieldType::String:
		return FOrderedJson(std::get<std::string>(Value));
	case EFieldType::Vec3:
	{
		const glm::vec3& Vector = std::get<glm::vec3>(Value);
		return FOrderedJson::array({FloatToJson(Vector.x), FloatToJson(Vector.y), FloatToJson(Vector.z)});
	}
	case EFieldType::Quat:
	{
		const glm::quat& Rotation = std::get<glm::quat>(Value);
		return FOrderedJson::array(
		    {FloatToJson(Rotation.x), FloatToJson(Rotation.y), FloatToJson(Rotation.z), FloatToJson(Rotation.w)});
	}
	}
	// Reached only by a type without a case above, which becomes JSON null.
	return FOrderedJson();
}

TResult<FFieldValue> FieldValueFromJson(EFieldType Type, const FOrderedJson& Json)
{
	switch (Type)
	{
	case EFieldType::Bool:
		if (!Json.is_boolean())
		{
			return Expected("true or false", Type);
		}
		return TResult<FFieldValue>::Success(Json.get<bool>());
	case EFieldType::Int32:
	{
		// A number written as 3.0 is a float to nlohmann and is refused here, whole or not.
		if (!Json.is_number_integer())
		{
			return Expected("an integer", Type);
		}
		// An unsigned value is compared as unsigned: 18446744073709551615 read as int64 would turn
		// into -1 and pass. The limits themselves are accepted, so 2147483647 fits and 2147483648
		// does not.
		const bool bInRange = Json.is_number_unsigned()
		                          ? Json.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX)
		                          : Json.get<std::int64_t>() >= INT32_MIN && Json.get<std::int64_t>() <= INT32_MAX;
		if (!bInRange)
		{
			return TResult<FFieldValue>::Failure("integer is outside the 32-bit range");
		}
		return TResult<FFieldValue>::Success(static_cast<std::int32_t>(Json.get<std::int64_t>()));
	}
	case EFieldType::Float:
	{
		float Number = 0.0f;
		if (!ReadJsonFloatValue(Json, Number))
		{
			return Expected("a finite number", Type);
		}
		return TResult<FFieldValue>::Success(Number);
	}
	case EFieldType::String:
		if (!Json.is_string())
		{
			return Expected("a string", Type);
		}
		return TResult<FFieldValue>::Success(Json.get<std::string>());
	case EFieldType::Vec3:
	{
		float Values[3] = {};
		if (!ReadFloatArray(Json, Values))
		{
			return Expected("an array of 3 finite numbers [x, y, z]", Type);
		}
		return TResult<FFieldValue>::Success(glm::vec3(Values[0], Values[1], Values[2]));
	}
	case EFieldType::Quat:
	{
		float Values[4] = {};
		if (!ReadFloatArray(Json, Values))
		{
			return Expected("an array of 4 finite numbers [x, y, z, w]", Type);
		}
		// This glm constructor takes w first, while the array keeps it last: [0, 0, 0, 1] gives w
		// = 1, the identity rotation.
		return TResult<FFieldValue>::Success(glm::quat(Values[3], Values[0], Values[1], Values[2]));
	}
	}
	return TResult<FFieldValue>::Failure("unknown field type");
}

// Vectors and quaternions need every component finite; types that hold no float always pass.
bool IsFiniteFieldValue(const FFieldValue& Value)
{
	if (const float* Number = std::get_if<float>(&Value))
	{
		return std::isfinite(*Number);
	}
	if (const glm::vec3* Vector = std::get_if<glm::vec3>(&Value))
	{
		return std::isfinite(Vector->x) && std::isfinite(Vector->y) && std::isfinite(Vector->z);
	}
	if (const glm::quat* Rotation = std::get_if<glm::quat>(&Value))
	{
		return std::isfinite(Rotation->x) && std::isfinite(Rotation->y) && std::isfinite(Rotation->z) &&
		       std::isfinite(Rotation->w);
	}
	return true;
}
