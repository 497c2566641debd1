/*
 * Gives reflected fields their type names and value checks, and looks up components and fields by
 * name.
 */
#include "KorvoCore/Reflection.h"

#include <cmath>

EFieldType GetFieldValueType(const FFieldValue& Value)
{
	// Relies on the alternatives of FFieldValue standing in the same order as the EFieldType
	// values; reordering one alone mislabels fields.
	return static_cast<EFieldType>(Value.index());
}

const char* FieldTypeToString(EFieldType Type)
{
	switch (Type)
	{
	case EFieldType::Bool:
		return "Bool";
	case EFieldType::Int32:
		return "Int32";
	case EFieldType::Float:
		return "Float";
	case EFieldType::String:
		return "String";
	case EFieldType::Vec3:
		return "Vec3";
	case EFieldType::Quat:
		return "Quat";
	}
	return "Unknown";
}

// The result tells whether the value is usable; this overload and the vector one never change it.
bool TFieldTraits<float>::Sanitize(float& Value)
{
	return std::isfinite(Value);
}

bool TFieldTraits<glm::vec3>::Sanitize(glm::vec3& Value)
{
	return std::isfinite(Value.x) && std::isfinite(Value.y) && std::isfinite(Value.z);
}

bool TFieldTraits<glm::quat>::Sanitize(glm::quat& Value)
{
	if (!std::isfinite(Value.x) || !std::isfinite(Value.y) || !std::isfinite(Value.z) || !std::isfinite(Value.w))
	{
		return false;
	}
	// In double: huge finite components would overflow a float sum of squares to
	// infinity and "normalise" to (0,0,0,0), which nothing downstream accepts.
	const double X = static_cast<double>(Value.x);
	const double Y = static_cast<double>(Value.y);
	const double Z = static_cast<double>(Value.z);
	const double W = static_cast<double>(Value.w);
	const double Length = std::sqrt(X * X + Y * Y + Z * Z + W * W);
	constexpr double Tolerance = static_cast<double>(1e-6f);
	// A quaternion this short has no usable direction to scale up.
	if (Length < Tolerance)
	{
		return false;
	}
	// Values already close to unit length keep their exact bits; (0, 0, 0, 2) becomes (0, 0, 0,
	// 1).
	if (std::abs(Length - 1.0) > Tolerance)
	{
		Value.x = static_cast<float>(X / Length);
		Value.y = static_cast<float>(Y / Length);
		Value.z = static_cast<float>(Z / Length);
		Value.w = static_cast<float>(W / Length);
	}
	return true;
}

// Names are compared exactly and the first match wins. The pointer refers into Fields, so changing
// that container can invalidate it.
const FFieldInfo* FComponentInfo::FindField(std::string_view FieldName) const
{
	for (const FFieldInfo& Field : Fields)
	{
		if (Field.Name == FieldName)
		{
			return &Field;
		}
	}
	return nullptr;
}

// Each info is held by a unique_ptr, so growing ComponentInfos does not move the object returned
// here.
const FComponentInfo* FTypeRegistry::Find(std::string_view Name) const
{
	for (const std::unique_ptr<FComponentInfo>& Info : ComponentInfos)
	{
		if (Info->Name == Name)
		{
			return Info.get();
		}
	}
	return nullptr;
}
