#include "KorvoCore/SceneFile.h"

#include "KorvoCore/FileRead.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoCore/JsonObjectReader.h"
#include "KorvoCore/JsonTextCheck.h"
#include "KorvoCore/WorkerPool.h"

#include "JsonTextWalk.h"
#include "JsonTextWrite.h"
#include "QuotedText.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>
#include <new>
#include <optional>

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

// A scene is judged part by part from its text, stopping at the first problem, so a huge
// entity or component costs no more than reading it. Values are built one field at a time.

// The value of one field. No field type is read from an object or from a list of more than
// four items, so such a value is judged by a small stand-in instead of being built.
FStatus ReadFieldValue(std::string_view Text, FOrderedJson& OutValue)
{
	constexpr std::size_t LongestList = 4;
	if (Text.front() == '{')
	{
		OutValue = FOrderedJson::object();
		return FStatus::Success();
	}
	if (Text.front() == '[' && CountJsonTextElements(Text, LongestList) > LongestList)
	{
		OutValue = FOrderedJson::array();
		OutValue.get_ref<FOrderedJson::array_t&>().resize(LongestList + 1);
		return FStatus::Success();
	}
	if (ReadSimpleJsonTextValue(Text, OutValue))
	{
		return FStatus::Success();
	}
	if (const FJsonParseResult Parsed = ParseOrderedJsonText(Text, OutValue); !Parsed)
	{
		return FStatus::Failure(Parsed.Detail);
	}
	return FStatus::Success();
}

FStatus StageComponent(const FComponentInfo& Info, std::string_view Text, FStagedComponent& OutStaged)
{
	if (Text.front() != '{')
	{
		return FStatus::Failure(fmt::format("component '{}' must be an object", Info.Name));
	}
	OutStaged.Component = &Info;
	const FJsonTextObject Fields =
	    ListJsonTextMembers(Text, [&Info](std::string_view Key) { return Info.FindField(Key) != nullptr; });
	for (std::size_t Index = 0; Index <= Fields.Members.size(); ++Index)
	{
		if (Fields.FirstUnknown && Index == Fields.MembersBeforeUnknown)
		{
			return FStatus::Failure(
			    fmt::format("component '{}' has no field '{}'", Info.Name, CutForQuote(*Fields.FirstUnknown)));
		}
		if (Index == Fields.Members.size())
		{
			break;
		}
		const FJsonTextMember& Member = Fields.Members[Index];
		const FFieldInfo* Field = Info.FindField(Member.Key);
		FOrderedJson Value;
		if (const FStatus Read = ReadFieldValue(Member.Value, Value); !Read)
		{
			return FStatus::Failure(fmt::format("{}.{}: {}", Info.Name, Field->Name, Read.Error));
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

FStatus StageEntity(const FTypeRegistry& Types, std::string_view Text, FStagedEntity& OutStaged)
{
	if (Text.front() != '{')
	{
		return FStatus::Failure("must be an object");
	}
	const FJsonTextObject Entity = ListJsonTextMembers(Text, [](std::string_view Key) { return Key == "components"; });
	if (Entity.FirstUnknown)
	{
		return FStatus::Failure(
		    fmt::format("unknown key '{}' (an entity only has 'components')", CutForQuote(*Entity.FirstUnknown)));
	}
	const FJsonTextMember* Components = Entity.Find("components");
	if (Components == nullptr)
	{
		return FStatus::Success();
	}
	if (Components->Value.front() != '{')
	{
		return FStatus::Failure("'components' must be an object");
	}
	const FJsonTextObject List =
	    ListJsonTextMembers(Components->Value, [&Types](std::string_view Key) { return Types.Find(Key) != nullptr; });
	for (std::size_t Index = 0; Index <= List.Members.size(); ++Index)
	{
		if (List.FirstUnknown && Index == List.MembersBeforeUnknown)
		{
			return FStatus::Failure(fmt::format("unknown component '{}'", CutForQuote(*List.FirstUnknown)));
		}
		if (Index == List.Members.size())
		{
			break;
		}
		const FJsonTextMember& Member = List.Members[Index];
		const FComponentInfo* Info = Types.Find(Member.Key);
		FStagedComponent Staged;
		if (FStatus Status = StageComponent(*Info, Member.Value, Staged); !Status)
		{
			return Status;
		}
		OutStaged.push_back(std::move(Staged));
	}
	return FStatus::Success();
}

using FStagedScene = TResult<std::vector<FStagedEntity>>;

// The members of a root whose keys the strict scan found all known.
FJsonTextObject ListSceneRoot(std::string_view Text)
{
	return ListJsonTextMembers(Text, [](std::string_view) { return true; });
}

// The format tag and version of a scene root; the number of upgrade steps run on Root.
TResult<std::int32_t> CheckSceneHead(FOrderedJson& Root)
{
	const auto Format = Root.find("format");
	if (Format == Root.end() || !Format->is_string() || Format->get_ref<const std::string&>() != SceneFormatName)
	{
		return TResult<std::int32_t>::Failure(
		    fmt::format("Not a scene file: \"format\" must be \"{}\"", SceneFormatName));
	}
	return UpgradeFormat(Root, GetSceneFormatInfo());
}

// The entities of a current-version root whose text the strict scan accepted.
FStagedScene StageEntities(const FTypeRegistry& Types, const FJsonTextObject& Root)
{
	const FJsonTextMember* Entities = Root.Find("entities");
	if (Entities == nullptr || Entities->Value.front() != '[')
	{
		return FStagedScene::Failure("Scene is missing an \"entities\" array");
	}
	std::vector<FStagedEntity> Staged;
	FJsonTextElements Elements(Entities->Value);
	for (std::string_view Element; Elements.Next(Element);)
	{
		FStagedEntity Entity;
		if (const FStatus Status = StageEntity(Types, Element, Entity); !Status)
		{
			return FStagedScene::Failure(fmt::format("Entity {}: {}", Staged.size(), Status.Error));
		}
		Staged.push_back(std::move(Entity));
	}
	return FStagedScene::Success(std::move(Staged));
}

FStagedScene RefuseUnknownRootKey(std::string_view Key)
{
	return FStagedScene::Failure(
	    fmt::format("Unknown key '{}' in the scene (expected format, version and entities)", CutForQuote(Key)));
}

// For text the strict scan leaves to the parser. It is judged first without building
// anything, so a file that is no scene is refused with the parser's sentence (line and
// column) in memory that does not grow with it. Only a scene that passes is built whole,
// brought to the current version and read again from its own text.
FStagedScene StageParsedScene(const FTypeRegistry& Types, std::string_view Text)
{
	const FJsonCheck Check =
	    CheckJsonText(Text, {.Kept = {"format", "version"}, .Known = {"format", "version", "entities"}});
	if (!Check.Parse)
	{
		return FStagedScene::Failure(fmt::format("Scene is not valid JSON: {}", Check.Parse.Detail));
	}
	if (!Check.bObject)
	{
		return FStagedScene::Failure("Scene must be a JSON object");
	}
	if (Check.FirstUnknown)
	{
		return RefuseUnknownRootKey(*Check.FirstUnknown);
	}
	FOrderedJson Head = Check.Head;
	if (const TResult<std::int32_t> Upgraded = CheckSceneHead(Head); !Upgraded)
	{
		return FStagedScene::Failure(Upgraded.Error);
	}
	FOrderedJson Document;
	FJsonParseResult Parsed =
	    ParseOrderedJsonText(Text, Document, {.MaxBytes = Text.size() * MaxSceneDocumentBytesPerTextByte});
	if (Parsed)
	{
		// The head was judged by the first of a repeated name; the document is read by it too.
		Parsed = KeepFirstRootValues(Text, {"format", "version"}, Document);
	}
	if (!Parsed)
	{
		if (Parsed.Failure == EJsonParseFailure::OverBudget)
		{
			return FStagedScene::Failure(
			    fmt::format("The scene cannot be read as a whole: it would take more than {} times its size in "
			                "memory",
			                MaxSceneDocumentBytesPerTextByte));
		}
		return FStagedScene::Failure(fmt::format("Scene is not valid JSON: {}", Parsed.Detail));
	}
	if (const TResult<std::int32_t> Upgraded = CheckSceneHead(Document); !Upgraded)
	{
		return FStagedScene::Failure(Upgraded.Error);
	}
	const std::string Current = Document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
	Document = FOrderedJson();
	std::optional<std::string> Unknown;
	if (!ScanStrictJsonObject(Current, {"format", "version", "entities"}, Unknown))
	{
		return FStagedScene::Failure("Scene is not valid JSON: it cannot be read back as written");
	}
	if (Unknown)
	{
		return RefuseUnknownRootKey(*Unknown);
	}
	return StageEntities(Types, ListSceneRoot(Current));
}

FStagedScene StageSceneText(const FTypeRegistry& Types, std::string_view Text)
{
	// The JSON library takes a UTF-8 byte order mark before the root, so the quick path does too.
	constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
	const std::string_view Body = Text.starts_with(ByteOrderMark) ? Text.substr(ByteOrderMark.size()) : Text;
	std::optional<std::string> Unknown;
	if (!ScanStrictJsonObject(Body, {"format", "version", "entities"}, Unknown))
	{
		return StageParsedScene(Types, Text);
	}
	if (Unknown)
	{
		return RefuseUnknownRootKey(*Unknown);
	}
	const FJsonTextObject Root = ListSceneRoot(Body);
	// The head checks run on a root of the format and version alone; other values are no text
	// and no number, so stand-ins give the same answers. A name given twice is read by its first
	// value, as the look at an unopened file stops at it.
	FOrderedJson Head = FOrderedJson::object();
	for (const char* Key : {"format", "version"})
	{
		if (const FJsonTextMember* Member = Root.Find(Key))
		{
			const char First = Member->FirstValue.front();
			if (First == '{' || First == '[')
			{
				Head[Key] = FOrderedJson::object();
			}
			else if (!ParseOrderedJsonText(Member->FirstValue, Head[Key]))
			{
				return StageParsedScene(Types, Text);
			}
		}
	}
	const TResult<std::int32_t> Upgraded = CheckSceneHead(Head);
	if (!Upgraded)
	{
		return FStagedScene::Failure(Upgraded.Error);
	}
	if (Upgraded.Value > 0)
	{
		return StageParsedScene(Types, Text);
	}
	return StageEntities(Types, Root);
}

FStagedScene StageScene(const FTypeRegistry& Types, std::string_view Text)
{
	try
	{
		return StageSceneText(Types, Text);
	}
	catch (const std::bad_alloc&)
	{
		return FStagedScene::Failure("The scene does not fit in memory");
	}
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

namespace
{
// One entity of the "entities" list, preceded by its separator; false, with the message, for a
// value that cannot be saved.
bool AppendEntityText(std::string& Text, const FRegistry& Registry, const FTypeRegistry& Types, FEntity Entity,
                      bool bFirstEntity, std::string& OutError)
{
	Text += bFirstEntity ? "\t\t{\n\t\t\t\"components\": " : ",\n\t\t{\n\t\t\t\"components\": ";
	bool bFirstComponent = true;
	for (const std::unique_ptr<FComponentInfo>& Info : Types.GetAll())
	{
		const void* Component = Info->GetConst(Registry, Entity);
		if (Component == nullptr)
		{
			continue;
		}
		Text += bFirstComponent ? "{\n\t\t\t\t" : ",\n\t\t\t\t";
		bFirstComponent = false;
		AppendJsonString(Text, Info->Name);
		Text += Info->Fields.empty() ? ": {}" : ": {\n";
		for (std::size_t FieldIndex = 0; FieldIndex < Info->Fields.size(); ++FieldIndex)
		{
			const FFieldInfo& Field = Info->Fields[FieldIndex];
			const FFieldValue Value = Field.Get(Component);
			// A non-finite value would be written as 0, turning a rotation into [0,0,0,0]
			// that the reader refuses: the scene would be lost on the next load.
			if (!IsFiniteFieldValue(Value))
			{
				OutError = fmt::format("Entity {} cannot be saved: {}.{} holds a non-finite value",
				                       EntityToHandle(Entity), Info->Name, Field.Name);
				return false;
			}
			Text += FieldIndex == 0 ? "\t\t\t\t\t" : ",\n\t\t\t\t\t";
			AppendJsonString(Text, Field.Name);
			Text += ": ";
			AppendJsonFieldValue(Text, Value, 5);
		}
		if (!Info->Fields.empty())
		{
			Text += "\n\t\t\t\t}";
		}
	}
	Text += bFirstComponent ? "{}\n\t\t}" : "\n\t\t\t}\n\t\t}";
	return true;
}

// What comes before the first entity's text and after the last one's.
std::string WriteSceneHead(bool bNoEntities)
{
	std::string Head = "{\n\t\"format\": ";
	AppendJsonString(Head, SceneFormatName);
	Head += ",\n\t\"version\": ";
	AppendJsonInteger(Head, SceneFormatVersion);
	Head += ",\n\t\"entities\": ";
	Head += bNoEntities ? "[]" : "[\n";
	return Head;
}

std::string_view GetSceneTail(bool bNoEntities)
{
	return bNoEntities ? "\n}\n" : "\n\t]\n}\n";
}

// The text of consecutive entities, written by one worker.
struct FEntityTextPart
{
	std::size_t Begin = 0;
	std::string Text;
	std::size_t Bytes = 0; // of the text, also once it is let go
	bool bFailed = false;
	std::string Error;
};

// The scene text in blocks: the head, the entity parts in order, the tail.
struct FSceneTextBlocks
{
	std::string Head;
	std::vector<FEntityTextPart> Parts;
	std::string Tail;
	std::size_t Bytes = 0;
};

enum class ESceneText : std::uint8_t
{
	Keep,
	CountOnly, // each part is let go once counted, so only the size is known
};

// Written as the JSON library's dump of the scene document would be, one tab per level, but
// straight from the registry and without building a document. Parts of the entity list are
// written side by side on the shared workers, which only read the registry.
TResult<FSceneTextBlocks> WriteSceneTextBlocks(const FRegistry& Registry, const FTypeRegistry& Types, ESceneText Kept)
{
	const FFormatInfo& Format = GetSceneFormatInfo();
	CORE_CHECK(Format.Indent == 1 && Format.IndentChar == '\t', "Scene text is written one tab per level");
	constexpr std::size_t EntitiesPerPart = 2048;
	const std::vector<FEntity> Entities = Registry.GetAliveEntities();
	std::mutex PartsMutex;
	FSceneTextBlocks Blocks;
	GetSharedWorkerPool().ParallelForRanges(
	    Entities.size(), EntitiesPerPart,
	    [&](std::size_t Begin, std::size_t End)
	    {
		    FEntityTextPart Part;
		    Part.Begin = Begin;
		    // Counted, each entity's text is let go at once, so a worker holds one entity's.
		    const bool bKeep = Kept == ESceneText::Keep;
		    Part.Text.reserve(bKeep ? (End - Begin) * 512 : 4096);
		    for (std::size_t Index = Begin; Index < End && !Part.bFailed; ++Index)
		    {
			    Part.bFailed = !AppendEntityText(Part.Text, Registry, Types, Entities[Index], Index == 0, Part.Error);
			    Part.Bytes = bKeep ? Part.Text.size() : Part.Bytes + Part.Text.size();
			    if (!bKeep)
			    {
				    Part.Text.clear();
			    }
		    }
		    if (!bKeep)
		    {
			    std::string().swap(Part.Text);
		    }
		    const std::lock_guard Lock(PartsMutex);
		    Blocks.Parts.push_back(std::move(Part));
	    });
	std::ranges::sort(Blocks.Parts, {}, &FEntityTextPart::Begin);
	for (const FEntityTextPart& Part : Blocks.Parts)
	{
		// The first entity that cannot be saved is the one reported.
		if (Part.bFailed)
		{
			return TResult<FSceneTextBlocks>::Failure(Part.Error);
		}
		Blocks.Bytes += Part.Bytes;
	}
	Blocks.Head = WriteSceneHead(Entities.empty());
	Blocks.Tail = GetSceneTail(Entities.empty());
	Blocks.Bytes += Blocks.Head.size() + Blocks.Tail.size();
	return TResult<FSceneTextBlocks>::Success(std::move(Blocks));
}

// A part that runs out of memory on a worker reaches this thread only after every part has
// stopped, so the scene being edited is still whole and can be saved again.
TResult<FSceneTextBlocks> WriteSceneTextBlocksWithinMemory(const FRegistry& Registry, const FTypeRegistry& Types,
                                                           ESceneText Kept = ESceneText::Keep)
{
	try
	{
		return WriteSceneTextBlocks(Registry, Types, Kept);
	}
	catch (const std::bad_alloc&)
	{
		return TResult<FSceneTextBlocks>::Failure("The scene cannot be saved: there is not enough memory for its text");
	}
}
} // namespace

TResult<std::uint64_t> MeasureSceneText(const FRegistry& Registry, const FTypeRegistry& Types)
{
	const TResult<FSceneTextBlocks> Blocks = WriteSceneTextBlocksWithinMemory(Registry, Types, ESceneText::CountOnly);
	if (!Blocks)
	{
		return TResult<std::uint64_t>::Failure(Blocks.Error);
	}
	return TResult<std::uint64_t>::Success(Blocks.Value.Bytes);
}

TResult<std::uint64_t> MeasureEntityText(const FRegistry& Registry, const FTypeRegistry& Types, FEntity Entity)
{
	// A worker measures entity after entity: the text is let go, its buffer kept.
	thread_local std::string Text;
	Text.clear();
	std::string Error;
	try
	{
		if (!AppendEntityText(Text, Registry, Types, Entity, true, Error))
		{
			return TResult<std::uint64_t>::Failure(std::move(Error));
		}
	}
	catch (const std::bad_alloc&)
	{
		return TResult<std::uint64_t>::Failure("The scene cannot be saved: there is not enough memory for its text");
	}
	return TResult<std::uint64_t>::Success(Text.size());
}

TResult<std::vector<std::uint64_t>> MeasureEntityTexts(const FRegistry& Registry, const FTypeRegistry& Types,
                                                       std::span<const FEntity> Entities)
{
	// Small parts, so even the few thousand entities one frame's share of a measure holds are
	// spread over every worker; a whole scene still makes one part a worker.
	constexpr std::size_t EntitiesPerPart = 256;
	std::vector<std::uint64_t> Bytes(Entities.size());
	std::mutex ErrorMutex;
	std::size_t FailedAt = Entities.size();
	std::string Error;
	GetSharedWorkerPool().ParallelForRanges(Entities.size(), EntitiesPerPart,
	                                        [&](std::size_t Begin, std::size_t End)
	                                        {
		                                        for (std::size_t Index = Begin; Index < End; ++Index)
		                                        {
			                                        TResult<std::uint64_t> Measured =
			                                            MeasureEntityText(Registry, Types, Entities[Index]);
			                                        if (!Measured)
			                                        {
				                                        // The first entity that cannot be saved is the one reported, as
				                                        // the save does.
				                                        const std::lock_guard Lock(ErrorMutex);
				                                        if (Index < FailedAt)
				                                        {
					                                        FailedAt = Index;
					                                        Error = std::move(Measured.Error);
				                                        }
				                                        return;
			                                        }
			                                        Bytes[Index] = Measured.Value;
		                                        }
	                                        });
	if (FailedAt < Entities.size())
	{
		return TResult<std::vector<std::uint64_t>>::Failure(std::move(Error));
	}
	return TResult<std::vector<std::uint64_t>>::Success(std::move(Bytes));
}

std::uint64_t MeasureSceneFrameText(std::size_t EntityCount)
{
	// Every entity after the first is preceded by ",\n".
	const std::uint64_t Separators = EntityCount == 0 ? 0 : 2 * (EntityCount - 1);
	return WriteSceneHead(EntityCount == 0).size() + GetSceneTail(EntityCount == 0).size() + Separators;
}

TResult<std::string> SaveSceneToString(const FRegistry& Registry, const FTypeRegistry& Types)
{
	TResult<FSceneTextBlocks> Blocks = WriteSceneTextBlocksWithinMemory(Registry, Types);
	if (!Blocks)
	{
		return TResult<std::string>::Failure(std::move(Blocks.Error));
	}
	try
	{
		std::string Text;
		Text.reserve(Blocks.Value.Bytes);
		Text += Blocks.Value.Head;
		for (const FEntityTextPart& Part : Blocks.Value.Parts)
		{
			Text += Part.Text;
		}
		Text += Blocks.Value.Tail;
		return TResult<std::string>::Success(std::move(Text));
	}
	catch (const std::bad_alloc&)
	{
		return TResult<std::string>::Failure("The scene cannot be saved: there is not enough memory for its text");
	}
}

// The size is measured first, holding one entity's text a worker, so a scene too large to save
// is refused before any of its text is built. The blocks then go to the file one after another,
// each freed once written, so the whole text is never held twice.
FStatus SaveSceneToFile(const FRegistry& Registry, const FTypeRegistry& Types, const std::filesystem::path& Path,
                        const std::function<FStatus()>& BeforeWrite)
{
	const TResult<std::uint64_t> Measured = MeasureSceneText(Registry, Types);
	if (!Measured)
	{
		return Measured.ToStatus();
	}
	if (FStatus Fits = CheckSceneFileSize(Measured.Value); !Fits)
	{
		return Fits;
	}
	TResult<FSceneTextBlocks> Blocks = WriteSceneTextBlocksWithinMemory(Registry, Types);
	if (!Blocks)
	{
		return Blocks.ToStatus();
	}
	if (BeforeWrite)
	{
		if (FStatus Ready = BeforeWrite(); !Ready)
		{
			return Ready;
		}
	}
	const FFileProducer Produce = [&Blocks](const FFileByteSink& Sink)
	{
		if (!Sink(Blocks.Value.Head))
		{
			return false;
		}
		for (FEntityTextPart& Part : Blocks.Value.Parts)
		{
			if (!Sink(Part.Text))
			{
				return false;
			}
			std::string().swap(Part.Text);
		}
		return Sink(Blocks.Value.Tail);
	};
	const FFileWriteResult Written = WriteFileThroughTemporary(Path, Produce);
	if (Written.FailedStep == EFileWriteStep::Open)
	{
		return FStatus::Failure(
		    fmt::format("Cannot open '{}' for writing: {}", Path.string(), Written.Error.message()));
	}
	if (Written.FailedStep == EFileWriteStep::Replace)
	{
		return FStatus::Failure(fmt::format("Cannot replace '{}': {}", Path.string(), Written.Error.message()));
	}
	if (!Written)
	{
		return FStatus::Failure(fmt::format("Failed to write '{}': {}", Path.string(), Written.Error.message()));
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

namespace
{
// The format and version as the head of a file gives them, when they stand there; the first of
// a name given twice, as the loader takes it.
std::optional<FStatus> CheckSceneFileHead(const std::filesystem::path& Path)
{
	constexpr std::uint64_t HeadBytes = 64 * 1024;
	const FJsonCheck Check = CheckJsonFile(
	    Path, MaxSceneFileBytes, {.Kept = {"format", "version"}, .bStopAfterKept = true, .HeadBytes = HeadBytes});
	if (Check.FailedRead != EFileReadStep::None || !Check.Parse || !Check.bObject || Check.bPartial)
	{
		return std::nullopt;
	}
	FOrderedJson Head = Check.Head;
	return CheckSceneHead(Head).ToStatus();
}
} // namespace

TResult<FEntityList> LoadSceneFromFile(FRegistry& Registry, const FTypeRegistry& Types,
                                       const std::filesystem::path& Path)
{
	// A file its head rules out (a newer version, another format) is refused before the rest of
	// it, up to a gigabyte, is read.
	if (const std::optional<FStatus> Head = CheckSceneFileHead(Path); Head && !*Head)
	{
		return TResult<FEntityList>::Failure(fmt::format("{}: {}", Path.string(), Head->Error));
	}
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
