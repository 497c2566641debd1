/*
 * Bakes the enabled light volumes and reflection probes on one background thread. Start copies
 * what the bake needs out of the registry into jobs, so the worker reads the jobs and never the
 * live scene. Run fills one result slot per job and then raises a finished flag. Poll sees that
 * flag, joins the thread, writes the files and points the entities at them, so nothing reaches
 * disk or the session until it is called. Volumes come before reflection probes in the job list
 * because the probes are lit by the first grid that baked.
 */
#include "KorvoEditorUi/Bake/NimbraBake.h"

#include "KorvoEditorUi/Bake/NimbraFit.h"
#include "KorvoEditorUi/Session/EditorSession.h"

#include "KorvoAssets/Atmosphere.h"
#include "KorvoAssets/CubemapFile.h"
#include "KorvoAssets/Environment.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Lighting.h"
#include "KorvoCore/NimbraFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <system_error>

namespace
{
std::string GetEntityName(FRegistry& Registry, FEntity Entity)
{
	const FNameComponent* Name = Registry.TryGet<FNameComponent>(Entity);
	return Name != nullptr ? Name->Name : std::string();
}

// Names that clean to the same file are numbered: Hall, Hall2, Hall3 and so on.
template <typename TMakePath>
std::string MakeUniquePath(std::set<std::string>& Used, const std::string& SceneName, const std::string& Name,
                           TMakePath MakePath)
{
	// The plain name is tried first. An entity really named Hall2 that comes after two Halls finds
	// its path taken and becomes Hall22, because the number is added to its own full name.
	std::string Candidate = MakePath(SceneName, Name);
	for (int Number = 2; Used.contains(Candidate); ++Number)
	{
		Candidate = MakePath(SceneName, Name + std::to_string(Number));
	}
	Used.insert(Candidate);
	return Candidate;
}
} // namespace

FNimbraBakeController::~FNimbraBakeController()
{
	// Destroying a thread object that is still joinable ends the program, so the worker must be
	// joined here. Cancelling first spares the join from waiting for the whole bake.
	Cancel();
	Join();
}

void FNimbraBakeController::Join()
{
	if (Worker.joinable())
	{
		Worker.join();
	}
}

// Everything is prepared in local variables, and the members change only once there is at least
// one job. Until Poll has collected a finished bake, bRunning stays set and another Start is
// refused.
FStatus FNimbraBakeController::Start(FEditorSession& Session, const std::filesystem::path& ContentDir,
                                     ENimbraQuality Quality, const std::string& SceneName)
{
	if (bRunning)
	{
		return FStatus::Failure("An Nimbra bake is already running");
	}
	// This must come before the snapshot and the entity lists below, so that a volume or probe
	// added now is baked in this same run.
	const int Added = AddAutomaticNimbraEntities(Session, ContentDir);
	if (Added != 0)
	{
		Session.Log.Add(EEditorLogLevel::Info, fmt::format("Nimbra: added {} volume/probe to cover the scene", Added));
	}
	FRegistry& Registry = Session.Registry;
	auto Snapshot = std::make_shared<FNimbraScene>();
	AddRegistryToNimbraScene(Registry, ContentDir, *Snapshot);
	// The tree must be built after the last mesh is added, since adding a mesh clears it and rays
	// would then hit nothing.
	Snapshot->Build();

	const FMainLight Sun = FindMainLight(Registry);
	const FEnvironmentSettings Environment = FindEnvironment(Registry);
	FSkyParameters SkyParameters;
	SkyParameters.SunDirection = Sun.Direction;
	SkyParameters.Haze = Environment.Haze;
	SkyParameters.GroundColor = glm::vec3(0.08f, 0.085f, 0.09f);
	FIblSettings Ibl;
	Ibl.EnvironmentSize = 32;
	Ibl.SpecularSize = 128;
	Ibl.IrradianceSize = 32;
	Ibl.SpecularSamples = 64;
	Ibl.MaxRadiance = 1000.0f;
	FCubemap Sky;
	TResult<FCubemap> LoadedSky = LoadEnvironmentAsset(Environment.Asset, ContentDir, Ibl, SkyParameters);
	if (LoadedSky)
	{
		Sky = std::move(LoadedSky.Value);
		ClampRadiance(Sky, 64.0f);
	}
	else
	{
		Session.Log.Add(EEditorLogLevel::Warning, "Nimbra bakes without sky light: " + LoadedSky.Error);
	}

	const FNimbraQualityPreset Preset = GetNimbraQualityPreset(Quality);
	std::vector<FJob> NewJobs;
	// Entities are gathered first and their components fetched afterwards by entity. Disabled
	// volumes get no job and keep the bake they have.
	std::vector<FEntity> Volumes;
	Registry.Each<FTransformComponent, FNimbraVolumeComponent>(
	    [&Volumes](FEntity Entity, FTransformComponent&, FNimbraVolumeComponent& Volume)
	    {
		    if (Volume.bEnabled)
		    {
			    Volumes.push_back(Entity);
		    }
	    });
	std::set<std::string> UsedProbePaths;
	for (const FEntity Entity : Volumes)
	{
		const FNimbraVolumeComponent& Volume = Registry.Get<FNimbraVolumeComponent>(Entity);
		const std::string Name = GetEntityName(Registry, Entity);
		FJob Job;
		Job.Entity = Entity;
		Job.BakeFile = MakeUniquePath(UsedProbePaths, SceneName, Name, MakeNimbraBakePath);
		// A raw pointer is enough: moving Snapshot into the Scene member later does not move the
		// scene itself, and Scene holds it until Poll has joined the worker.
		Job.ProbeInput.Scene = Snapshot.get();
		Job.ProbeInput.Layout = MakeNimbraGridLayout(Registry.Get<FTransformComponent>(Entity), Volume);
		Job.ProbeInput.Sun = Sun;
		Job.ProbeInput.Sky = Sky;
		// A negative volume intensity counts as zero. With an environment intensity of 2, a volume
		// at 0.5 bakes with 1 and a volume at -1 bakes with no sky.
		Job.ProbeInput.SkyIntensity = Environment.Intensity * std::max(Volume.Intensity, 0.0f);
		Job.ProbeInput.RaysPerProbe = Preset.Rays;
		Job.ProbeInput.Bounces = Preset.Bounces;
		// The fallback name is for messages only; the file path above was made from the empty
		// name.
		Job.Name = Name.empty() ? "Nimbra Volume" : Name;
		NewJobs.push_back(std::move(Job));
	}
	// Jobs below this index are volumes and the rest are reflection probes. Run depends on this
	// order to have a grid ready for the probes.
	const std::size_t VolumeJobs = NewJobs.size();

	std::vector<FEntity> Probes;
	Registry.Each<FTransformComponent, FReflectionProbeComponent>(
	    [&Probes](FEntity Entity, FTransformComponent&, FReflectionProbeComponent& Probe)
	    {
		    if (Probe.bEnabled)
		    {
			    Probes.push_back(Entity);
		    }
	    });
	std::set<std::string> UsedReflectionPaths;
	for (const FEntity Entity : Probes)
	{
		const FReflectionProbeComponent& Probe = Registry.Get<FReflectionProbeComponent>(Entity);
		const std::string Name = GetEntityName(Registry, Entity);
		FJob Job;
		Job.Entity = Entity;
		Job.bReflection = true;
		Job.BakeFile = MakeUniquePath(UsedReflectionPaths, SceneName, Name, MakeReflectionBakePath);
		Job.ReflectionInput.Scene = Snapshot.get();
		Job.ReflectionInput.Sun = Sun;
		Job.ReflectionInput.Sky = Sky;
		Job.ReflectionInput.SkyIntensity = Environment.Intensity * std::max(Probe.Intensity, 0.0f);
		Job.ReflectionInput.Position = Registry.Get<FTransformComponent>(Entity).Position;
		Job.ReflectionInput.FaceSize = GetNimbraReflectionSize(Quality);
		Job.Name = Name.empty() ? "Reflection Probe" : Name;
		NewJobs.push_back(std::move(Job));
	}
	if (NewJobs.empty())
	{
		return FStatus::Failure(
		    "The scene has no enabled Nimbra Volume or Reflection Probe to bake (add one from the Create menu)");
	}
	// Assigning to a thread object that is still joinable would end the program, so any earlier
	// worker is joined before the members are replaced.
	Join();
	Scene = std::move(Snapshot);
	Jobs = std::move(NewJobs);
	// The slots are sized before the thread starts and not resized while it runs, so the worker
	// can keep a pointer into them.
	Results.assign(Jobs.size(), FResultSlot{});
	Progress.Cancel.exchange(false);
	Progress.Done.exchange(0);
	Progress.Total.exchange(0);
	CompletedJobs.exchange(0);
	bFinished.exchange(false);
	bRunning = true;
	try
	{
		Worker = std::thread([this]() { Run(); });
	}
	catch (const std::system_error& Error)
	{
		// Undoes the state set above, so that a later Start is not refused as already running.
		bRunning = false;
		Jobs.clear();
		Results.clear();
		Scene.reset();
		return FStatus::Failure(std::string("The Nimbra bake could not start its worker thread: ") + Error.what());
	}
	Session.Log.Add(EEditorLogLevel::Info,
	                fmt::format("Nimbra: baking {} volume(s) and {} reflection probe(s) at {} quality...", VolumeJobs,
	                            Jobs.size() - VolumeJobs, GetNimbraQualityName(Quality)));
	return FStatus::Success();
}

// The body of the worker thread. A bake that fails still fills its slot and counts as completed,
// with the error kept for Poll; after a cancel the remaining slots stay undone.
void FNimbraBakeController::Run()
{
	const FNimbraProbeGrid* FirstGrid = nullptr;
	for (std::size_t Index = 0; Index < Jobs.size(); ++Index)
	{
		if (Progress.Cancel.load())
		{
			break;
		}
		FJob& Job = Jobs[Index];
		if (!Job.bReflection)
		{
			TResult<FNimbraProbeGrid> Result = BakeNimbraProbes(Job.ProbeInput, &Progress);
			// The lock is taken after the bake, so it is held only while the result is stored.
			const std::lock_guard<std::mutex> Lock(ResultsMutex);
			Results[Index].Probe = std::move(Result);
			Results[Index].bDone = true;
			if (FirstGrid == nullptr && Results[Index].Probe)
			{
				FirstGrid = &Results[Index].Probe.Value;
			}
		}
		else
		{
			// Null when no volume baked successfully before this job.
			Job.ReflectionInput.ProbeGrid = FirstGrid;
			TResult<FCubemap> Result = BakeReflectionCube(Job.ReflectionInput, &Progress);
			const std::lock_guard<std::mutex> Lock(ResultsMutex);
			Results[Index].Reflection = std::move(Result);
			Results[Index].bDone = true;
		}
		CompletedJobs.fetch_add(1);
	}
	// Set last, and also after a cancel, so that Poll can always collect the worker and clear the
	// state.
	bFinished.store(true);
}

// Returns true once per bake, on the call that collects it, and false while nothing is running or
// the worker is still busy.
bool FNimbraBakeController::Poll(FEditorSession& Session, const std::filesystem::path& ContentDir)
{
	if (!bRunning || !bFinished.load())
	{
		return false;
	}
	// The worker has already raised its flag, so the wait is short. After the join the slots can
	// be read without the mutex.
	Join();
	{
		FEditGroupScope Group(Session);
		std::size_t Written = 0;
		for (std::size_t Index = 0; Index < Jobs.size(); ++Index)
		{
			const FJob& Job = Jobs[Index];
			const FResultSlot& Slot = Results[Index];
			// Jobs the worker never reached because of a cancel are passed over without a message.
			// The job that was interrupted is done but failed, so it is reported below.
			if (!Slot.bDone)
			{
				continue;
			}
			const std::string& Error = Job.bReflection ? Slot.Reflection.Error : Slot.Probe.Error;
			if (Job.bReflection ? !Slot.Reflection.bOk : !Slot.Probe.bOk)
			{
				Session.Log.Add(EEditorLogLevel::Warning, "Nimbra: '" + Job.Name + "': " + Error);
				continue;
			}
			const std::filesystem::path File = ContentDir / Job.BakeFile;
			const FStatus Saved =
			    Job.bReflection ? SaveCubemapFile(Slot.Reflection.Value, File) : SaveNimbraGrid(Slot.Probe.Value, File);
			if (!Saved)
			{
				Session.Log.Add(EEditorLogLevel::Error, "Nimbra: " + Saved.Error);
				continue;
			}
			// A file is counted as baked only once its entity points at it; a file whose
			// entity went away during the bake lights nothing.
			if (Session.Registry.IsAlive(Job.Entity) &&
			    Session.SetField(Job.Entity, Job.bReflection ? "ReflectionProbe" : "NimbraVolume", "Bake", Job.BakeFile,
			                     false))
			{
				++Written;
			}
		}
		// Any job without a written and assigned file turns this into a warning: with three jobs
		// and one failure it reads 2 of 3.
		Session.Log.Add(Written == Jobs.size() ? EEditorLogLevel::Info : EEditorLogLevel::Warning,
		                fmt::format("Nimbra: baked {} of {} volume(s) and probe(s)", Written, Jobs.size()));
		// The jobs hold raw pointers into the scene, so they go before it.
		Jobs.clear();
		Results.clear();
		Scene.reset();
		bRunning = false;
	}
	return true;
}

// Each job has an equal share, whatever its size. With 4 jobs, 1 completed and 50 of 200 units
// done in the next, the result is (1 + 0.25) / 4 = 0.3125.
float FNimbraBakeController::GetProgress() const
{
	if (!bRunning || Jobs.empty())
	{
		return 0.0f;
	}
	const float Count = float(Jobs.size());
	const std::uint32_t Completed = CompletedJobs.load();
	const std::uint32_t Total = Progress.Total.load();
	// Total is zero until the first job sets it, which would divide by zero. Once all jobs are
	// completed the fraction is dropped.
	const float Fraction = (Completed < Jobs.size() && Total != 0) ? float(Progress.Done.load()) / float(Total) : 0.0f;
	return std::min((float(Completed) + Fraction) / Count, 1.0f);
}

std::string FNimbraBakeController::GetStatus() const
{
	if (!bRunning)
	{
		return std::string();
	}
	// Between the last job and Poll the completed count equals the number of jobs, so it is
	// limited to the last index: 3 of 3 completed shows job 3, not a fourth. Jobs is not empty
	// while running, because Start refuses an empty list.
	const std::size_t Shown = std::min<std::size_t>(CompletedJobs.load(), Jobs.size() - 1);
	return fmt::format("Baking '{}' ({} of {})", Jobs[Shown].Name, Shown + 1, Jobs.size());
}
