#include "KorvoEditorUi/Content/SessionReferences.h"

#include "KorvoEditorUi/Content/ContentNames.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/EntitySnapshot.h"

#include <string>
#include <variant>
#include <vector>

namespace
{
struct FPendingEdit
{
	FEntity Entity;
	std::string Component;
	std::string Field;
	std::string Value;
};

struct FModuleRename
{
	std::string OldScript;
	std::string NewScript;
};

bool HoldsContentPath(const FTypeRegistry& Types, std::string_view Component, std::string_view Field)
{
	const FComponentInfo* Info = Types.Find(Component);
	const FFieldInfo* Found = Info != nullptr ? Info->FindField(Field) : nullptr;
	return Found != nullptr && Found->bContentPath;
}

// The new text of a value, or the value itself when no change reaches it.
std::string MapValue(const std::string& Value, const std::vector<FContentPathChange>& Changes)
{
	for (const FContentPathChange& Change : Changes)
	{
		std::string Mapped = MapContentPath(Value, Change.OldPath, Change.NewPath);
		if (Mapped != Value)
		{
			return Mapped;
		}
	}
	return Value;
}
} // namespace

TResult<std::int32_t> RewriteSessionAssetReferences(FEditorSession& Session, std::string_view OldPath,
                                                    std::string_view NewPath)
{
	if (!Session.bPlaying && (OldPath.empty() || NewPath.empty() || OldPath == NewPath))
	{
		return TResult<std::int32_t>::Success(0);
	}
	return RewriteSessionAssetReferences(Session, {{std::string(OldPath), std::string(NewPath)}});
}

TResult<std::int32_t> RewriteSessionAssetReferences(FEditorSession& Session,
                                                    const std::vector<FContentPathChange>& Changes)
{
	using FResult = TResult<std::int32_t>;
	if (Session.bPlaying)
	{
		return FResult::Failure("Stop the game before changing files that the scene uses.");
	}
	std::vector<FContentPathChange> Moves;
	std::vector<FModuleRename> Modules;
	for (const FContentPathChange& Change : Changes)
	{
		if (Change.OldPath.empty() || Change.NewPath.empty() || Change.OldPath == Change.NewPath)
		{
			continue;
		}
		Moves.push_back(Change);
		std::string OldScript = GetScriptName(Change.OldPath);
		std::string NewScript = GetScriptName(Change.NewPath);
		if (!OldScript.empty() && !NewScript.empty() && OldScript != NewScript)
		{
			Modules.push_back({std::move(OldScript), std::move(NewScript)});
		}
	}
	if (Moves.empty())
	{
		return FResult::Success(0);
	}

	std::vector<FPendingEdit> Edits;
	for (const FEntity Entity : Session.Commands.ListEntities())
	{
		const TResult<FEntitySnapshot> Snapshot = CaptureEntity(Session.Commands, Session.TypeRegistry, Entity);
		if (!Snapshot)
		{
			continue;
		}
		for (const FComponentSnapshot& Component : Snapshot.Value.Components)
		{
			for (const auto& [Field, Value] : Component.Fields)
			{
				const std::string* Text = std::get_if<std::string>(&Value);
				if (Text == nullptr)
				{
					continue;
				}
				std::string Candidate = *Text;
				if (HoldsContentPath(Session.TypeRegistry, Component.Type, Field))
				{
					Candidate = MapValue(*Text, Moves);
				}
				else if (Component.Type == "Script" && Field == "Script")
				{
					for (const FModuleRename& Module : Modules)
					{
						if (*Text == Module.OldScript)
						{
							Candidate = Module.NewScript;
							break;
						}
					}
				}
				if (Candidate != *Text)
				{
					Edits.push_back({Entity, Component.Type, Field, std::move(Candidate)});
				}
			}
		}
	}
	if (Edits.empty())
	{
		return FResult::Success(0);
	}
	const bool bWasSaved = Session.ChangeCounter == Session.SavedChangeCounter;
	{
		FEditGroupScope Group(Session);
		for (const FPendingEdit& Edit : Edits)
		{
			const FStatus Set =
			    Session.SetField(Edit.Entity, Edit.Component, Edit.Field, FFieldValue(Edit.Value), false);
			if (!Set)
			{
				return FResult::Failure(Set.Error);
			}
		}
	}
	if (bWasSaved && !Session.SavePath.empty())
	{
		if (const FStatus Saved = Session.Save(); !Saved)
		{
			return FResult::Failure(Saved.Error);
		}
	}
	return FResult::Success(static_cast<std::int32_t>(Edits.size()));
}
