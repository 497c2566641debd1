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
} // namespace

TResult<std::int32_t> RewriteSessionAssetReferences(FEditorSession& Session, std::string_view OldPath,
                                                    std::string_view NewPath)
{
	using FResult = TResult<std::int32_t>;
	if (Session.bPlaying)
	{
		return FResult::Failure("Stop the game before changing files that the scene uses.");
	}
	if (OldPath.empty() || NewPath.empty() || OldPath == NewPath)
	{
		return FResult::Success(0);
	}
	const std::string OldScript = GetScriptName(OldPath);
	const std::string NewScript = GetScriptName(NewPath);
	const bool bModuleRename = !OldScript.empty() && !NewScript.empty() && OldScript != NewScript;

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
				std::string Candidate = MapContentPath(*Text, OldPath, NewPath);
				if (Candidate == *Text && bModuleRename && Component.Type == "Script" && Field == "Script" &&
				    *Text == OldScript)
				{
					Candidate = NewScript;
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
