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

// What one relocation changes in a scene's values: content paths, and the module names of
// scripts that moved.
struct FValueChanges
{
	const FTypeRegistry& Types;
	std::vector<FContentPathChange> Moves;
	std::vector<FModuleRename> Modules;
};

bool HoldsContentPath(const FTypeRegistry& Types, std::string_view Component, std::string_view Field)
{
	const FComponentInfo* Info = Types.Find(Component);
	const FFieldInfo* Found = Info != nullptr ? Info->FindField(Field) : nullptr;
	return Found != nullptr && Found->bContentPath;
}

// The new text of a component's field value, or the value itself when no change reaches it; a
// value takes the first change that reaches it.
std::string MapValue(const FValueChanges& Changes, std::string_view Component, std::string_view Field,
                     const std::string& Value)
{
	if (HoldsContentPath(Changes.Types, Component, Field))
	{
		for (const FContentPathChange& Change : Changes.Moves)
		{
			std::string Mapped = MapContentPath(Value, Change.OldPath, Change.NewPath);
			if (Mapped != Value)
			{
				return Mapped;
			}
		}
	}
	else if (Component == "Script" && Field == "Script")
	{
		for (const FModuleRename& Module : Changes.Modules)
		{
			if (Value == Module.OldScript)
			{
				return Module.NewScript;
			}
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
	FValueChanges Values{Session.TypeRegistry, {}, {}};
	for (const FContentPathChange& Change : Changes)
	{
		if (Change.OldPath.empty() || Change.NewPath.empty() || Change.OldPath == Change.NewPath)
		{
			continue;
		}
		Values.Moves.push_back(Change);
		std::string OldScript = GetScriptName(Change.OldPath);
		std::string NewScript = GetScriptName(Change.NewPath);
		if (!OldScript.empty() && !NewScript.empty() && OldScript != NewScript)
		{
			Values.Modules.push_back({std::move(OldScript), std::move(NewScript)});
		}
	}
	if (Values.Moves.empty())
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
				std::string Candidate = MapValue(Values, Component.Type, Field, *Text);
				if (Candidate != *Text)
				{
					Edits.push_back({Entity, Component.Type, Field, std::move(Candidate)});
				}
			}
		}
	}
	// The files moved on disk, and no undo moves them back: an undo that gave the scene the old
	// paths would leave it naming files that are not there. So the scene follows outside the
	// history, and every value the history holds follows too, for the edits it undoes and redoes.
	Session.History.RewriteTexts([&Values](std::string_view Component, std::string_view Field, std::string& Text)
	                             { Text = MapValue(Values, Component, Field, Text); });
	if (Edits.empty())
	{
		return FResult::Success(0);
	}
	const bool bWasSaved = Session.ChangeCounter == Session.SavedChangeCounter;
	std::vector<FEntity> Edited;
	Edited.reserve(Edits.size());
	for (const FPendingEdit& Edit : Edits)
	{
		Edited.push_back(Edit.Entity);
		if (FStatus Set = Session.Commands.SetField(Edit.Entity, Edit.Component, Edit.Field, FFieldValue(Edit.Value));
		    !Set)
		{
			Session.MarkChanged(Edited);
			return FResult::Failure(std::move(Set.Error));
		}
	}
	Session.MarkChanged(Edited);
	if (bWasSaved && !Session.SavePath.empty())
	{
		if (const FStatus Saved = Session.Save(); !Saved)
		{
			return FResult::Failure(Saved.Error);
		}
	}
	return FResult::Success(static_cast<std::int32_t>(Edits.size()));
}
