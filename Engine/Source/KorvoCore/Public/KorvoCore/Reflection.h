#pragma once

// Component types and their fields described by name, so scene files, scene commands,
// scripts and the editor reach any field without knowing its native type. A type registry
// is filled once at start-up on one thread (Register<T> chained with Field calls) and is
// only read afterwards. Registration mistakes are failed CORE_CHECKs; refused values are
// plain false results, never logged here.

#include "KorvoCore/Assert.h"
#include "KorvoCore/Registry.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

// The index of each alternative of FFieldValue.
enum class EFieldType : std::uint8_t
{
	Bool = 0,
	Int32 = 1,
	Float = 2,
	String = 3,
	Vec3 = 4,
	Quat = 5,
};

// A default value holds false; there is no empty alternative.
using FFieldValue = std::variant<bool, std::int32_t, float, std::string, glm::vec3, glm::quat>;

EFieldType GetFieldValueType(const FFieldValue& Value);

// "Bool" ... "Quat"; "Unknown" for any other value. Static text.
const char* FieldTypeToString(EFieldType Type);

// Defined for the six member types only, so a field of any other type does not compile.
// Sanitize accepts or refuses a candidate value and may adjust it in place.
template <typename V> struct TFieldTraits;

template <> struct TFieldTraits<bool>
{
	static constexpr EFieldType Type = EFieldType::Bool;
	static bool Sanitize(bool&) { return true; }
};

template <> struct TFieldTraits<std::int32_t>
{
	static constexpr EFieldType Type = EFieldType::Int32;
	static bool Sanitize(std::int32_t&) { return true; }
};

template <> struct TFieldTraits<float>
{
	static constexpr EFieldType Type = EFieldType::Float;
	static bool Sanitize(float& Value);
};

template <> struct TFieldTraits<std::string>
{
	static constexpr EFieldType Type = EFieldType::String;
	static bool Sanitize(std::string&) { return true; }
};

template <> struct TFieldTraits<glm::vec3>
{
	static constexpr EFieldType Type = EFieldType::Vec3;
	static bool Sanitize(glm::vec3& Value);
};

// Refuses non-finite and near-zero quaternions and rescales the rest to unit length.
template <> struct TFieldTraits<glm::quat>
{
	static constexpr EFieldType Type = EFieldType::Quat;
	static bool Sanitize(glm::quat& Value);
};

// The hooks take the address of a live component of the owning type; they never test it.
struct FFieldInfo
{
	std::string Name;
	EFieldType Type = EFieldType::Bool;
	// The value names a file of the Content folder (a model, a texture, a sound...), so it
	// follows that file when the editor moves or renames it; other text is left alone.
	bool bContentPath = false;
	std::function<FFieldValue(const void* Component)> Get;
	std::function<bool(const FFieldValue& Value)> Validate;
	std::function<bool(void* Component, const FFieldValue& Value)> Set;
};

struct FComponentInfo
{
	std::string Name;
	std::vector<FFieldInfo> Fields;
	std::function<bool(const FRegistry&, FEntity)> Has;
	std::function<void(FRegistry&, FEntity)> Add;
	std::function<void(FRegistry&, FEntity)> Remove;
	// Null when the entity has no component of this type.
	std::function<void*(FRegistry&, FEntity)> Get;
	std::function<const void*(const FRegistry&, FEntity)> GetConst;

	// Exact, case-sensitive match; null when absent.
	const FFieldInfo* FindField(std::string_view FieldName) const;
};

// Declares the reflected fields of one registered type, in listing order:
//   Types.Register<FTransformComponent>("Transform")
//       .Field("Position", &FTransformComponent::Position)
//       .Field("Rotation", &FTransformComponent::Rotation);
// A text field that names a content file is declared with ContentPathField instead.
template <typename T> class TComponentBuilder
{
public:
	explicit TComponentBuilder(FComponentInfo& InInfo) : Info(InInfo) {}

	template <typename V> TComponentBuilder& Field(std::string FieldName, V T::*Member)
	{
		CORE_CHECK(!FieldName.empty(), "Field names cannot be empty (component '{}')", Info.Name);
		CORE_CHECK(Info.FindField(FieldName) == nullptr, "Component '{}' already has a field named '{}'", Info.Name,
		           FieldName);
		FFieldInfo NewField;
		NewField.Name = std::move(FieldName);
		NewField.Type = TFieldTraits<V>::Type;
		NewField.Get = [Member](const void* Component)
		{
			return FFieldValue(std::in_place_type<V>, static_cast<const T*>(Component)->*Member);
		};
		NewField.Validate = [](const FFieldValue& Value)
		{
			const V* Held = std::get_if<V>(&Value);
			if (Held == nullptr)
			{
				return false;
			}
			V Candidate = *Held;
			return TFieldTraits<V>::Sanitize(Candidate);
		};
		NewField.Set = [Member](void* Component, const FFieldValue& Value)
		{
			const V* Held = std::get_if<V>(&Value);
			if (Held == nullptr)
			{
				return false;
			}
			V Candidate = *Held;
			if (!TFieldTraits<V>::Sanitize(Candidate))
			{
				return false;
			}
			static_cast<T*>(Component)->*Member = std::move(Candidate);
			return true;
		};
		Info.Fields.push_back(std::move(NewField));
		return *this;
	}

	// A text field whose value is a content path.
	TComponentBuilder& ContentPathField(std::string FieldName, std::string T::*Member)
	{
		Field(std::move(FieldName), Member);
		Info.Fields.back().bContentPath = true;
		return *this;
	}

private:
	FComponentInfo& Info;
};

class FTypeRegistry
{
public:
	FTypeRegistry() = default;
	FTypeRegistry(const FTypeRegistry&) = delete;
	FTypeRegistry& operator=(const FTypeRegistry&) = delete;

	// Name and native type must both be new; the returned builder adds the fields.
	template <typename T> TComponentBuilder<T> Register(std::string Name)
	{
		CORE_CHECK(!Name.empty(), "Component names cannot be empty");
		CORE_CHECK(Find(Name) == nullptr, "A component named '{}' is already registered", Name);
		const std::type_index TypeId(typeid(T));
		for (const std::type_index& Existing : TypeIds)
		{
			CORE_CHECK(Existing != TypeId, "The C++ type of component '{}' is already registered", Name);
		}
		auto Info = std::make_unique<FComponentInfo>();
		Info->Name = std::move(Name);
		Info->Has = [](const FRegistry& Registry, FEntity Entity)
		{
			return Registry.Has<T>(Entity);
		};
		Info->Add = [](FRegistry& Registry, FEntity Entity)
		{
			Registry.Add<T>(Entity);
		};
		Info->Remove = [](FRegistry& Registry, FEntity Entity)
		{
			Registry.Remove<T>(Entity);
		};
		Info->Get = [](FRegistry& Registry, FEntity Entity) -> void*
		{
			return Registry.TryGet<T>(Entity);
		};
		Info->GetConst = [](const FRegistry& Registry, FEntity Entity) -> const void*
		{
			return Registry.TryGet<T>(Entity);
		};
		FComponentInfo& Stored = *Info;
		ComponentInfos.push_back(std::move(Info));
		TypeIds.push_back(TypeId);
		return TComponentBuilder<T>(Stored);
	}

	// Exact, case-sensitive match; null when absent. Valid as long as the registry.
	const FComponentInfo* Find(std::string_view Name) const;

	// Registration order, which scene files and listings follow.
	const std::vector<std::unique_ptr<FComponentInfo>>& GetAll() const { return ComponentInfos; }

private:
	std::vector<std::unique_ptr<FComponentInfo>> ComponentInfos;
	std::vector<std::type_index> TypeIds;
};
