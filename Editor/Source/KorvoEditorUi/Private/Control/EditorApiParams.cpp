/*
 * Turns the JSON parameters of editor commands into typed values and writes component fields to
 * entities. The readers return false when they refuse their input, and those that take an OutError
 * put the reason there. Component edits pass through three stages: ParseAssignments converts JSON
 * to a typed list, CheckAssignments tests that list against the session, and ApplyAssignments
 * writes it. The first two change no component, so running them first lets a bad request fail
 * before any entity is altered.
 */
#include "KorvoEditorUi/Control/EditorApiCommands.h"

#include "KorvoCore/FieldValueJson.h"
#include "KorvoCore/JsonObjectReader.h"
#include "KorvoCore/PathText.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EulerAngles.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace
{
// The pointer refers into Params and is valid only while Params lives unchanged. Null covers both
// a missing key and Params that are not an object, so callers need a single test.
const FOrderedJson* FindMember(const FOrderedJson& Params, std::string_view Name)
{
	if (!Params.is_object())
	{
		return nullptr;
	}
	const auto It = Params.find(Name);
	return It != Params.end() ? &*It : nullptr;
}

TResult<FFieldValue> ConvertValue(EFieldType Type, const FOrderedJson& Value)
{
	// Rotations have a second, object form. {"euler_degrees": [0, 90, 0]} is converted to a
	// quaternion here, and the size test refuses any extra key beside it. The [x, y, z, w] form
	// goes on to FieldValueFromJson like the values of other types.
	if (Type == EFieldType::Quat && Value.is_object())
	{
		glm::vec3 Degrees(0.0f);
		const auto Euler = Value.find("euler_degrees");
		if (Value.size() != 1 || Euler == Value.end() || !ReadVec3(*Euler, Degrees))
		{
			return TResult<FFieldValue>::Failure("A rotation is [x, y, z, w] or {\"euler_degrees\": [x, y, z]}");
		}
		return TResult<FFieldValue>::Success(FFieldValue(EulerDegreesToQuaternion(Degrees)));
	}
	return FieldValueFromJson(Type, Value);
}
} // namespace

bool GetEntity(const FEditorSession& Session, const FOrderedJson& Params, FEntity& OutEntity, std::string& OutError)
{
	const FOrderedJson* Member = FindMember(Params, "entity");
	// Parsed JSON keeps whole non-negative numbers as unsigned, so this refuses -1, 3.0 and "3"
	// before the value is read as a handle.
	if (Member == nullptr || !Member->is_number_unsigned())
	{
		OutError = "Parameter 'entity' (the entity's handle, a non-negative integer) is required";
		return false;
	}
	const std::uint64_t Handle = Member->get<std::uint64_t>();
	const FEntity Entity = EntityFromHandle(Handle);
	if (!Session.Registry.IsAlive(Entity))
	{
		OutError = fmt::format("Entity {} does not exist", Handle);
		return false;
	}
	OutEntity = Entity;
	return true;
}

bool GetString(const FOrderedJson& Params, std::string_view Name, std::string& OutValue, std::string& OutError)
{
	const FOrderedJson* Member = FindMember(Params, Name);
	if (Member == nullptr || !Member->is_string())
	{
		OutError = fmt::format("Parameter '{}' (a string) is required", Name);
		return false;
	}
	OutValue = Member->get<std::string>();
	return true;
}

bool GetPath(const FOrderedJson& Params, std::string_view Name, std::filesystem::path& OutPath, std::string& OutError)
{
	std::string Text;
	// GetString has already put its message in OutError, so a failure is passed on as it is.
	if (!GetString(Params, Name, Text, OutError))
	{
		return false;
	}
	TResult<std::filesystem::path> Path = MakePathFromText(Text, fmt::format("'{}'", Name));
	if (!Path)
	{
		OutError = std::move(Path.Error);
		return false;
	}
	OutPath = std::move(Path.Value);
	return true;
}

bool ReadOptionalBool(const FOrderedJson& Params, std::string_view Name, bool& InOutValue, std::string& OutError)
{
	FStatus Read = ReadJsonBool(Params, "", Name, InOutValue);
	if (!Read)
	{
		OutError = std::move(Read.Error);
	}
	return Read.bOk;
}

bool ReadOptionalNumber(const FOrderedJson& Params, std::string_view Name, float& InOutValue, std::string& OutError)
{
	double Number = 0.0;
	FStatus Read = ReadJsonNumber(Params, "", Name, Number);
	// ReadJsonNumber also succeeds for a missing key. Reading into a local and returning here
	// keeps the caller's default, which the zero in Number would otherwise overwrite.
	if (Read && !Params.contains(Name))
	{
		return true;
	}
	if (Read && !std::isfinite(Number))
	{
		Read = FStatus::Failure(FormatJsonTypeError(Name, "a number"));
	}
	if (!Read)
	{
		OutError = std::move(Read.Error);
		return false;
	}
	InOutValue = static_cast<float>(Number);
	return true;
}

bool ReadVec3(const FOrderedJson& Value, glm::vec3& OutVector)
{
	// Uses the same conversion as Vec3 component fields, so parameters and fields accept the same
	// shapes. The conversion's own message is dropped, and callers word the error with the
	// parameter's name.
	const TResult<FFieldValue> Converted = FieldValueFromJson(EFieldType::Vec3, Value);
	if (!Converted)
	{
		return false;
	}
	OutVector = std::get<glm::vec3>(Converted.Value);
	return true;
}

FOrderedJson Vec3ToJson(const glm::vec3& Vector)
{
	return FieldValueToJson(FFieldValue(Vector));
}

// Result is taken by value and moved into the reply on success; on failure it is discarded and
// only the status message is sent.
FApiResult FromStatus(const FStatus& Status, FOrderedJson Result)
{
	return Status ? FApiResult::Success(std::move(Result)) : FApiResult::Failure(Status.Error);
}

// Accepts two shapes. An array of names gives assignments with no fields, so ["A", "B"] just names
// the components, while an object such as {"A": {"F": 1}} also carries converted field values. The
// first error discards the whole list, so a caller gets either all of it or a message.
TResult<std::vector<FComponentAssignment>> ParseAssignments(const FTypeRegistry& Types, const FOrderedJson& Components)
{
	using FParsed = TResult<std::vector<FComponentAssignment>>;
	std::vector<FComponentAssignment> List;
	if (Components.is_array())
	{
		for (const FOrderedJson& Element : Components)
		{
			// The type test must come first, because get_ref throws on a value that is not a
			// string. The replace handler below keeps dump from throwing on invalid UTF-8 while
			// the message is built.
			if (!Element.is_string() || Types.Find(Element.get_ref<const std::string&>()) == nullptr)
			{
				return FParsed::Failure("'components' lists unknown component " +
				                        Element.dump(-1, ' ', false, FOrderedJson::error_handler_t::replace));
			}
			List.push_back({Element.get<std::string>(), {}});
		}
		return FParsed::Success(std::move(List));
	}
	if (!Components.is_object())
	{
		return FParsed::Failure(
		    "'components' must be an object {Component: {Field: value}} or an array of component names");
	}
	for (const auto& [Name, Fields] : Components.items())
	{
		const FComponentInfo* Info = Types.Find(Name);
		if (Info == nullptr)
		{
			return FParsed::Failure(fmt::format("Unknown component '{}'", Name));
		}
		if (!Fields.is_object())
		{
			return FParsed::Failure(fmt::format("The fields of '{}' must be an object {{Field: value}}", Name));
		}
		FComponentAssignment Assignment{Name, {}};
		for (const auto& [FieldName, Value] : Fields.items())
		{
			const FFieldInfo* Field = Info->FindField(FieldName);
			if (Field == nullptr)
			{
				return FParsed::Failure(fmt::format("Component '{}' has no field '{}'", Name, FieldName));
			}
			TResult<FFieldValue> Converted = ConvertValue(Field->Type, Value);
			if (!Converted)
			{
				return FParsed::Failure(fmt::format("{}.{}: {}", Name, FieldName, Converted.Error));
			}
			Assignment.Fields.push_back({FieldName, std::move(Converted.Value)});
		}
		List.push_back(std::move(Assignment));
	}
	return FParsed::Success(std::move(List));
}

FStatus CheckAssignments(FEditorSession& Session, FEntity Entity, const std::vector<FComponentAssignment>& List,
                         bool bAddMissing)
{
	for (const FComponentAssignment& Assignment : List)
	{
		const FComponentInfo* Info = Session.TypeRegistry.Find(Assignment.Component);
		if (Info == nullptr)
		{
			return FStatus::Failure(fmt::format("Unknown component '{}'", Assignment.Component));
		}
		// The presence test is skipped when missing components will be added, and for a null
		// Entity, which has no components to look up.
		if (!bAddMissing && !Entity.IsNull() && !Info->Has(Session.Registry, Entity))
		{
			return FStatus::Failure(
			    fmt::format("The entity has no component '{}' (use add_component first)", Assignment.Component));
		}
		for (const FFieldAssignment& Field : Assignment.Fields)
		{
			const FFieldInfo* FieldInfo = Info->FindField(Field.Field);
			if (FieldInfo == nullptr || !FieldInfo->Validate(Field.Value))
			{
				// The same sentence the write would have logged and returned.
				return Session.Report(FStatus::Failure(
				    fmt::format("The value is not valid for field '{}.{}' (it must be finite, and rotations must be "
				                "non-zero)",
				                Assignment.Component, Field.Field)));
			}
		}
	}
	return FStatus::Success();
}

FStatus ApplyAssignments(FEditorSession& Session, FEntity Entity, const std::vector<FComponentAssignment>& List,
                         bool bAddMissing)
{
	for (const FComponentAssignment& Assignment : List)
	{
		// Asked again for each assignment, because AddComponent below may have changed the answer.
		// If the list names a component twice, the second entry finds it present and does not add
		// it again. A failed lookup counts as not present.
		const TResult<std::vector<std::string>> Present = Session.Commands.ListComponents(Entity);
		bool bHas = false;
		if (Present)
		{
			for (const std::string& Name : Present.Value)
			{
				bHas = bHas || Name == Assignment.Component;
			}
		}
		if (!bHas)
		{
			if (!bAddMissing)
			{
				return FStatus::Failure(
				    fmt::format("The entity has no component '{}' (use add_component first)", Assignment.Component));
			}
			if (FStatus Added = Session.AddComponent(Entity, Assignment.Component); !Added)
			{
				return Added;
			}
		}
		for (const FFieldAssignment& Field : Assignment.Fields)
		{
			// Stops at the first failed write and hands its status back. Components added and
			// fields written before it stay as they are; nothing here rolls them back.
			if (FStatus Written = Session.SetField(Entity, Assignment.Component, Field.Field, Field.Value, false);
			    !Written)
			{
				return Written;
			}
		}
	}
	return FStatus::Success();
}
