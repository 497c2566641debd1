#include "KorvoCore/SceneFile.h"

#include "KorvoCore/FileRead.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoCore/JsonObjectReader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace
{
using FEntityList = std::vector<FEntity>;

struct FStagedField
{
	const FFieldInfo* Field = nullptr;
	FFieldValue Value;
};

struct FStagedComponent
{
	const FComponentInfo* Component = nullptr;
	std::vector<FStagedField> Fields;
};

using FStagedEntity = std::vector<FStagedComponent>;

FStatus StageComponent(const FComponentInfo& Info, const FOrderedJson& Json, FStagedComponent& OutStaged)
{
	if (!Json.is_object())
	{
		return FStatus::Failure(fmt::format("component '{}' must be an object", Info.Name));
	}
	OutStaged.Component = &Info;
	for (const auto& [Key, Value] : Json.items())
	{
		const FFieldInfo* Field = Info.FindField(Key);
		if (Field == nullptr)
		{
			return FStatus::Failure(fmt::format("component '{}' has no field '{}'", Info.Name, Key));
		}
		TResult<FFieldValue> Converted = FieldValueFromJson(Field->Type, Value);
		if (!Converted)
		{
			return FStatus::Failure(fmt::format("{}.{}: {}", Info.Name, Field->Name, Converted.Error));
		}
		if (!Field->Validate(Converted.Value))
		{
			return FStatus::Failure(
			    fmt::format("{}.{}: the value is not valid for this field", Info.Name, Field->Name));
		}
		OutStaged.Fields.push_back(FStagedField{Field, std::move(Converted.Value)});
	}
	return FStatus::Success();
}

FStatus StageEntity(const FTypeRegistry& Types, const FOrderedJson& Json, FStagedEntity& OutStaged)
{
	if (!Json.is_object())
	{
		return FStatus::Failure("must be an object");
	}
	if (const std::string* Unknown = FindUnknownJsonKey(Json, {"components"}))
	{
		return FStatus::Failure(fmt::format("unknown key '{}' (an entity only has 'components')", *Unknown));
	}
	const FOrderedJson* Components = nullptr;
	if (FStatus Status = ReadJsonObject(Json, "", "components", Components); !Status || Components == nullptr)
	{
		return Status;
	}
	for (const auto& [Key, Value] : Components->items())
	{
		const FComponentInfo* Info = Types.Find(Key);
		if (Info == nullptr)
		{
			return FStatus::Failure(fmt::format("unknown component '{}'", Key));
		}
		FStagedComponent Staged;
		if (FStatus Status = StageComponent(*Info, Value, Staged); !Status)
		{
			return Status;
		}
		OutStaged.push_back(std::move(Staged));
	}
	return FStatus::Success();
}

TResult<std::vector<FStagedEntity>> StageScene(const FTypeRegistry& Types, std::string_view Text)
{
	using FResult = TResult<std::vector<FStagedEntity>>;
	const auto UnknownKey = [](std::string_view Key)
	{
		return FResult::Failure(
		    fmt::format("Unknown key '{}' in the scene (expected format, version and entities)", Key));
	};
	// A file of many stray keys is refused before its value is built.
	if (const std::optional<std::string> Unknown = ScanUnknownRootJsonKey(Text, {"format", "version", "entities"}))
	{
		return UnknownKey(*Unknown);
	}
	FOrderedJson Document;
	if (const FJsonParseResult Parsed = ParseOrderedJsonText(Text, Document); !Parsed)
	{
		return FResult::Failure(fmt::format("Scene is not valid JSON: {}", Parsed.Detail));
	}
	if (!Document.is_object())
	{
		return FResult::Failure("Scene must be a JSON object");
	}
	if (const std::string* Unknown = FindUnknownJsonKey(Document, {"format", "version", "entities"}))
	{
		return UnknownKey(*Unknown);
	}
	const auto Format = Document.find("format");
	if (Format == Document.end() || !Format->is_string() || Format->get<std::string>() != SceneFormatName)
	{
		return FResult::Failure(fmt::format("Not a scene file: \"format\" must be \"{}\"", SceneFormatName));
	}
	if (const TResult<std::int32_t> Upgraded = UpgradeFormat(Document, GetSceneFormatInfo()); !Upgraded)
	{
		return FResult::Failure(Upgraded.Error);
	}
	const auto Entities = Document.find("entities");
	if (Entities == Document.end() || !Entities->is_array())
	{
		return FResult::Failure("Scene is missing an \"entities\" array");
	}
	std::vector<FStagedEntity> Staged;
	Staged.reserve(Entities->size());
	for (std::size_t Index = 0; Index < Entities->size(); ++Index)
	{
		FStagedEntity Entity;
		if (const FStatus Status = StageEntity(Types, (*Entities)[Index], Entity); !Status)
		{
			return FResult::Failure(fmt::format("Entity {}: {}", Index, Status.Error));
		}
		Staged.push_back(std::move(Entity));
	}
	return FResult::Success(std::move(Staged));
}

FEntityList CommitScene(FRegistry& Registry, const std::vector<FStagedEntity>& Staged)
{
	FEntityList Created;
	Created.reserve(Staged.size());
	for (const FStagedEntity& StagedEntity : Staged)
	{
		const FEntity Entity = Registry.CreateEntity();
		for (const FStagedComponent& Component : StagedEntity)
		{
			Component.Component->Add(Registry, Entity);
			void* Target = Component.Component->Get(Registry, Entity);
			for (const FStagedField& Field : Component.Fields)
			{
				const bool bWritten = Field.Field->Set(Target, Field.Value);
				CORE_CHECK(bWritten, "A validated value was rejected for {}.{}", Component.Component->Name,
				           Field.Field->Name);
			}
		}
		Created.push_back(Entity);
	}
	return Created;
}
} // namespace

const FFormatInfo& GetSceneFormatInfo()
{
	static const FFormatInfo Info = []
	{
		FFormatInfo Scene;
		Scene.Name = "scene";
		Scene.Extension = ".kmap";
		Scene.VersionKey = "version";
		Scene.bMissingKeyMeansCurrent = false;
		Scene.CurrentVersion = SceneFormatVersion;
		Scene.Indent = 1;
		Scene.IndentChar = '\t';
		return Scene;
	}();
	return Info;
}

TResult<std::string> SaveSceneToString(const FRegistry& Registry, const FTypeRegistry& Types)
{
	FOrderedJson Entities = FOrderedJson::array();
	for (const FEntity Entity : Registry.GetAliveEntities())
	{
		FOrderedJson Components = FOrderedJson::object();
		for (const std::unique_ptr<FComponentInfo>& Info : Types.GetAll())
		{
			const void* Component = Info->GetConst(Registry, Entity);
			if (Component == nullptr)
			{
				continue;
			}
			FOrderedJson Fields = FOrderedJson::object();
			for (const FFieldInfo& Field : Info->Fields)
			{
				const FFieldValue Value = Field.Get(Component);
				// A non-finite value would be written as 0, turning a rotation into [0,0,0,0]
				// that the reader refuses: the scene would be lost on the next load.
				if (!IsFiniteFieldValue(Value))
				{
					return TResult<std::string>::Failure(
					    fmt::format("Entity {} cannot be saved: {}.{} holds a non-finite value", EntityToHandle(Entity),
					                Info->Name, Field.Name));
				}
				Fields[Field.Name] = FieldValueToJson(Value);
			}
			Components[Info->Name] = std::move(Fields);
		}
		FOrderedJson EntityJson = FOrderedJson::object();
		EntityJson["components"] = std::move(Components);
		Entities.push_back(std::move(EntityJson));
	}
	FOrderedJson Document = FOrderedJson::object();
	Document["format"] = SceneFormatName;
	Document["version"] = SceneFormatVersion;
	Document["entities"] = std::move(Entities);
	return TResult<std::string>::Success(DumpFormatJson(Document, GetSceneFormatInfo()));
}

FStatus SaveSceneToFile(const FRegistry& Registry, const FTypeRegistry& Types, const std::filesystem::path& Path)
{
	const TResult<std::string> Text = SaveSceneToString(Registry, Types);
	if (!Text)
	{
		return Text.ToStatus();
	}
	const FFileWriteResult Written = WriteFileThroughTemporary(Path, Text.Value);
	if (Written.FailedStep == EFileWriteStep::Open)
	{
		return FStatus::Failure(fmt::format("Cannot open '{}' for writing", GetTemporaryFilePath(Path).string()));
	}
	if (Written.FailedStep == EFileWriteStep::Replace)
	{
		return FStatus::Failure(fmt::format("Cannot replace '{}': {}", Path.string(), Written.Error.message()));
	}
	if (!Written)
	{
		return FStatus::Failure(fmt::format("Failed to write '{}'", GetTemporaryFilePath(Path).string()));
	}
	return FStatus::Success();
}

TResult<FEntityList> LoadSceneFromString(FRegistry& Registry, const FTypeRegistry& Types, std::string_view Text)
{
	TResult<std::vector<FStagedEntity>> Staged = StageScene(Types, Text);
	if (!Staged)
	{
		return TResult<FEntityList>::Failure(std::move(Staged.Error));
	}
	return TResult<FEntityList>::Success(CommitScene(Registry, Staged.Value));
}

TResult<FEntityList> LoadSceneFromFile(FRegistry& Registry, const FTypeRegistry& Types,
                                       const std::filesystem::path& Path)
{
	FFileReadResult Read = ReadFileWithinLimit(Path, MaxSceneFileBytes);
	switch (Read.FailedStep)
	{
	case EFileReadStep::None:
		break;
	case EFileReadStep::Missing:
		return TResult<FEntityList>::Failure(fmt::format("Cannot open scene file '{}'", Path.string()));
	case EFileReadStep::NotRegular:
		return TResult<FEntityList>::Failure(fmt::format("Scene file '{}' is not a regular file", Path.string()));
	case EFileReadStep::TooLarge:
		return TResult<FEntityList>::Failure(
		    fmt::format("Scene file '{}' is larger than the limit of {} bytes", Path.string(), MaxSceneFileBytes));
	case EFileReadStep::Read:
		return TResult<FEntityList>::Failure(fmt::format("Failed to read scene file '{}'", Path.string()));
	}
	TResult<FEntityList> Loaded = LoadSceneFromString(Registry, Types, Read.Bytes);
	if (!Loaded)
	{
		return TResult<FEntityList>::Failure(fmt::format("{}: {}", Path.string(), Loaded.Error));
	}
	return Loaded;
}
