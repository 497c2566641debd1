// The wait of the editing thread for the size of a scene too large to save (720,000 named, lit,
// spinning cubes whose text as the editor writes it comes to 1.1 GB): the whole measure that the
// autosave and every Save once ran there after an edit; the size followed after a one-field edit
// the way the session makes them, by measuring the edited entity alone (the longest call of the
// editing thread); the measure after each kind of change the change log does not name (an edit
// that names no entity, a group edit of more entities than the log keeps, its undo and its redo:
// the longest call of the editing thread, and when the answer came); and the Save refused once
// the answer is in.

#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoTest/CubeLevel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace
{
constexpr std::size_t Cubes = 720'000;
constexpr std::uint64_t TargetBytes = 1'100'000'000;

using FClock = std::chrono::steady_clock;

double SecondsSinceStart()
{
	static const FClock::time_point Start = FClock::now();
	return std::chrono::duration<double>(FClock::now() - Start).count();
}

// The cubes, each name padded so the scene's text comes to the target, measured as its open does.
FEditorSession& GetTooLargeSession()
{
	static FEditorSession* const Session = []
	{
		auto* Made = new FEditorSession();
		FillWithCubes(Made->Registry, Cubes);
		for (const FEntity Entity : Made->Registry.GetAliveEntities())
		{
			for (const char* Type : {"Spin", "PointLight", "SpotLight"})
			{
				Made->TypeRegistry.Find(Type)->Add(Made->Registry, Entity);
			}
		}
		const std::uint64_t Bare = MeasureSceneText(Made->Registry, Made->TypeRegistry).Value;
		const std::string Padding(Bare >= TargetBytes ? 0 : (TargetBytes - Bare) / Cubes + 1, 'x');
		Made->Registry.Each<FNameComponent>([&](FEntity, FNameComponent& Name) { Name.Name += Padding; });
		const std::filesystem::path Content = std::filesystem::temp_directory_path() / "korvo-measure-bench/Content";
		std::filesystem::create_directories(Content / "Scenes");
		Made->SetContentDirectory(Content);
		Made->SetSavePath(Content / "Scenes/Large.kmap");
		(void)Made->TextMeasure.MeasureWhole(Made->GetTextState(), Made->Registry, Made->TypeRegistry);
		return Made;
	}();
	return *Session;
}

// One edit the way the session makes them: a field set and the entity named in the change.
void EditOneCube(FEditorSession& Session, int Step)
{
	const FEntity First = Session.Commands.ListEntities().front();
	(void)Session.SetField(First, "Transform", "Position", glm::vec3(float(Step), 0.0f, 0.0f), false);
}

// One edit as a tool that does not say what it touched makes it: the change counted alone.
void EditOneCubeNamingNone(FEditorSession& Session, int Step)
{
	const FEntity First = Session.Commands.ListEntities().front();
	(void)Session.Commands.SetField(First, "Transform", "Position", glm::vec3(float(Step), 0.0f, 0.0f));
	Session.MarkChanged();
}

// One gesture over more cubes than the change log keeps, each named as it is moved.
constexpr std::size_t GroupCubes = ChangedEntitiesLimit + 4'464;

void MoveManyCubes(FEditorSession& Session, int Step)
{
	const std::vector<FEntity> Entities = Session.Commands.ListEntities();
	const FEditGroupScope Group(Session);
	for (std::size_t Index = 0; Index < GroupCubes; ++Index)
	{
		(void)Session.SetField(Entities[Index], "Transform", "Position", glm::vec3(float(Step), 1.0f, 0.0f), false);
	}
}

void MoveManyCubesAndUndo(FEditorSession& Session, int Step)
{
	MoveManyCubes(Session, Step);
	(void)Session.Undo();
}

void MoveManyCubesUndoAndRedo(FEditorSession& Session, int Step)
{
	MoveManyCubesAndUndo(Session, Step);
	(void)Session.Redo();
}

// The autosave's decision after Edit, taken once a frame until it is in: the longest call of the
// editing thread, and how long after the edit the answer came, the quiet time included.
void DecideAfterEdit(benchmark::State& State, void (*Edit)(FEditorSession&, int))
{
	FEditorSession& Session = GetTooLargeSession();
	int Step = 0;
	double DecidedMs = 0.0;
	for (auto _ : State)
	{
		Edit(Session, ++Step);
		const FClock::time_point Edited = FClock::now();
		FClock::duration Longest{};
		while (Session.TextMeasure.GetFit(Session.GetTextState()) == ESceneTextFit::Measuring)
		{
			const FClock::time_point Start = FClock::now();
			Session.KeepTextMeasured(SecondsSinceStart());
			Longest = std::max(Longest, FClock::now() - Start);
			if (Session.TextMeasure.GetFit(Session.GetTextState()) == ESceneTextFit::Measuring)
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(16));
			}
		}
		DecidedMs += std::chrono::duration<double, std::milli>(FClock::now() - Edited).count();
		State.SetIterationTime(std::chrono::duration<double>(Longest).count());
	}
	State.counters["DecidedMs"] = DecidedMs / double(State.iterations());
}

// What the autosave's decision and each Save waited for on the editing thread before.
void WholeMeasureOfATooLargeScene(benchmark::State& State)
{
	FEditorSession& Session = GetTooLargeSession();
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(MeasureSceneText(Session.Registry, Session.TypeRegistry));
	}
	State.counters["TextBytes"] = double(Session.TextMeasure.GetOversizeBytes());
}
BENCHMARK(WholeMeasureOfATooLargeScene)->Unit(benchmark::kMillisecond)->Iterations(3);

// After a one-field edit: the edited entity measured again, within the frame.
void AutosaveDecisionAfterAOneFieldEdit(benchmark::State& State)
{
	DecideAfterEdit(State, EditOneCube);
}
BENCHMARK(AutosaveDecisionAfterAOneFieldEdit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// After an edit that names no entity: once the scene is still, measured whole a few slices a frame.
void AutosaveDecisionAfterAnEditNamingNone(benchmark::State& State)
{
	DecideAfterEdit(State, EditOneCubeNamingNone);
}
BENCHMARK(AutosaveDecisionAfterAnEditNamingNone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// After a group edit past the change log, its undo and its redo.
void AutosaveDecisionAfterAGroupEditPastTheChangeLog(benchmark::State& State)
{
	DecideAfterEdit(State, MoveManyCubes);
}
BENCHMARK(AutosaveDecisionAfterAGroupEditPastTheChangeLog)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void AutosaveDecisionAfterUndoingAGroupEdit(benchmark::State& State)
{
	DecideAfterEdit(State, MoveManyCubesAndUndo);
}
BENCHMARK(AutosaveDecisionAfterUndoingAGroupEdit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void AutosaveDecisionAfterRedoingAGroupEdit(benchmark::State& State)
{
	DecideAfterEdit(State, MoveManyCubesUndoAndRedo);
}
BENCHMARK(AutosaveDecisionAfterRedoingAGroupEdit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Save straight after a one-field edit: refused by the size the edit left, measured there.
void SaveRefusedAfterAnEdit(benchmark::State& State)
{
	FEditorSession& Session = GetTooLargeSession();
	int Step = 0;
	for (auto _ : State)
	{
		State.PauseTiming();
		EditOneCube(Session, ++Step);
		State.ResumeTiming();
		if (Session.Save())
		{
			State.SkipWithError("the scene too large to save was saved");
		}
	}
}
BENCHMARK(SaveRefusedAfterAnEdit)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
