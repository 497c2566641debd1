/*
 * Reports for each enabled volume whether its baked file still fits the scene. The checks run from
 * cheap to costly: is there a file name, does the file exist, can it be read, does its grid match
 * the volume, and do the models match. The first one that fails decides the report, so the scene
 * is loaded and hashed only when a volume gets as far as the last check.
 */
#include "KorvoEditorUi/Bake/NimbraStatus.h"

#include "KorvoEditorUi/Bake/NimbraScene.h"
#include "KorvoEditorUi/Session/EditorSession.h"

#include "KorvoAssets/Uri.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/NimbraFile.h"
#include "KorvoCore/NimbraGrid.h"

#include <optional>
#include <system_error>

namespace
{
// Holds copies, so the checks below do not depend on references into the registry.
struct FVolumeEntry
{
	FEntity Entity;
	FTransformComponent Transform;
	FNimbraVolumeComponent Volume;
};

// NaN on either side counts as different.
bool SameLayout(const FNimbraGridLayout& A, const FNimbraGridLayout& B)
{
	// The comparison is exact, so even a tiny move of the volume makes its bake out of date.
	return A.Counts == B.Counts && A.Origin.x == B.Origin.x && A.Origin.y == B.Origin.y && A.Origin.z == B.Origin.z &&
	       A.Spacing == B.Spacing;
}
} // namespace

std::vector<FNimbraBakeReport> CheckNimbraBakes(FEditorSession& Session, const std::filesystem::path& ContentDir)
{
	FRegistry& Registry = Session.Registry;
	std::vector<FVolumeEntry> Volumes;
	Registry.Each<FTransformComponent, FNimbraVolumeComponent>(
	    [&Volumes](FEntity Entity, const FTransformComponent& Transform, const FNimbraVolumeComponent& Volume)
	    {
		    if (Volume.bEnabled)
		    {
			    Volumes.push_back({Entity, Transform, Volume});
		    }
	    });

	std::optional<FNimbraScene> CheckScene;
	std::vector<FNimbraBakeReport> Reports;
	for (const FVolumeEntry& Entry : Volumes)
	{
		FNimbraBakeReport Report;
		Report.Entity = Entry.Entity;
		const FNameComponent* Name = Registry.TryGet<FNameComponent>(Entry.Entity);
		Report.Name = Name != nullptr && !Name->Name.empty() ? Name->Name : "Nimbra Volume";
		const std::string& Bake = Entry.Volume.Bake;
		if (Bake.empty())
		{
			// State is not set here, so the report keeps the one it starts with.
			Report.Message = "Bake Nimbra to light the scene with it.";
			Reports.push_back(std::move(Report));
			continue;
		}
		const TResult<std::filesystem::path> Resolved = ResolveRelativeUri(ContentDir, Bake);
		std::error_code Error;
		// With the error code a file system error counts as a missing file instead of throwing.
		if (!Resolved || !std::filesystem::is_regular_file(Resolved.Value, Error))
		{
			Report.State = ENimbraBakeState::FileMissing;
			Report.Message = "'" + Bake + "' is not in the content folder; bake again.";
			Reports.push_back(std::move(Report));
			continue;
		}
		const TResult<FNimbraProbeGrid> Loaded = LoadNimbraGrid(Resolved.Value);
		if (!Loaded)
		{
			Report.State = ENimbraBakeState::Unreadable;
			Report.Message = "'" + Bake + "' cannot be read (" + Loaded.Error + "); bake again.";
			Reports.push_back(std::move(Report));
			continue;
		}
		if (!SameLayout(MakeNimbraGridLayout(Entry.Transform, Entry.Volume), Loaded.Value.Layout))
		{
			Report.State = ENimbraBakeState::OutOfDate;
			Report.Message = "The volume was moved, resized or given another spacing since it was baked.";
			Reports.push_back(std::move(Report));
			continue;
		}
		// Built at most once and shared by the remaining volumes. It is filled and built just as
		// for a bake, because the hashes can be compared only if both come from the same steps.
		if (!CheckScene)
		{
			CheckScene.emplace();
			AddRegistryToNimbraScene(Registry, ContentDir, *CheckScene);
			CheckScene->Build();
		}
		// A stored hash of 0 was baked from a scene without triangles: it matches only a
		// scene that still has none, never any scene at all.
		if (Loaded.Value.SceneHash != CheckScene->SceneHash)
		{
			Report.State = ENimbraBakeState::OutOfDate;
			Report.Message = "The models or their materials changed since it was baked.";
		}
		else
		{
			Report.State = ENimbraBakeState::UpToDate;
		}
		Reports.push_back(std::move(Report));
	}
	return Reports;
}

const char* GetNimbraBakeStateLabel(ENimbraBakeState State)
{
	switch (State)
	{
	case ENimbraBakeState::NotBaked:
		return "not baked";
	case ENimbraBakeState::FileMissing:
		return "file missing";
	case ENimbraBakeState::Unreadable:
		return "unreadable";
	case ENimbraBakeState::OutOfDate:
		return "out of date";
	case ENimbraBakeState::UpToDate:
		return "up to date";
	}
	// Reached only by a value outside the enum; the result is still a valid string.
	return "";
}
