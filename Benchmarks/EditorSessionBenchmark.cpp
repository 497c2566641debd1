// The editor session's costs that grow with the scene or the history: undoing and redoing
// one paste of 10,000 entities, starting and stopping play on a 10,000-entity scene, a merged
// drag step (which must not grow with the history's length), one recorded edit in a scene
// of 50,000 entities and, there, an edit whose generated model the step records too.

#include "KorvoEditorUi/Session/EditorClipboard.h"
#include "KorvoEditorUi/Session/EditorSession.h"

#include <benchmark/benchmark.h>

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace
{
void AddCubes(FEditorSession& Session, int Count)
{
	for (int Index = 0; Index < Count; ++Index)
	{
		const FEntity Cube = Session.CreateCube().Value;
		(void)Session.Commands.SetField(Cube, "Transform", "Position",
		                                glm::vec3(float(Index % 100), 0.0f, float(Index / 100)));
	}
	Session.History.Clear();
	Session.Log.Clear();
}

// A session holding one undo step: the paste of 10,000 copied cubes.
std::unique_ptr<FEditorSession> MakePastedSession()
{
	auto Session = std::make_unique<FEditorSession>();
	AddCubes(*Session, 10'000);
	Session->Selection.Entities = Session->Commands.ListEntities();
	FEditorClipboard Clipboard;
	(void)Clipboard.CopySelection(*Session);
	(void)Clipboard.PasteAll(*Session, glm::vec3(0.0f, 0.0f, 200.0f));
	return Session;
}

void UndoTenThousandEntityPaste(benchmark::State& State)
{
	std::unique_ptr<FEditorSession> Session = MakePastedSession();
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Session->Undo());
		State.PauseTiming();
		(void)Session->Redo();
		State.ResumeTiming();
	}
}
BENCHMARK(UndoTenThousandEntityPaste)->Unit(benchmark::kMillisecond)->Iterations(5);

void RedoTenThousandEntityPaste(benchmark::State& State)
{
	std::unique_ptr<FEditorSession> Session = MakePastedSession();
	(void)Session->Undo();
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Session->Redo());
		State.PauseTiming();
		(void)Session->Undo();
		State.ResumeTiming();
	}
}
BENCHMARK(RedoTenThousandEntityPaste)->Unit(benchmark::kMillisecond)->Iterations(5);

void StartAndStopPlayOnTenThousandEntities(benchmark::State& State)
{
	FEditorSession Session;
	AddCubes(Session, 10'000);
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Session.StartPlay());
		benchmark::DoNotOptimize(Session.StopPlay());
	}
}
BENCHMARK(StartAndStopPlayOnTenThousandEntities)->Unit(benchmark::kMillisecond)->Iterations(5);

// 10,000 merged steps of one drag, with the history already holding Arg(0) other steps.
void MergedDragSteps(benchmark::State& State)
{
	FEditorSession Session;
	Session.History = FEditHistory(1'000'000);
	AddCubes(Session, 1'000);
	const std::vector<FEntity> Entities = Session.Commands.ListEntities();
	for (std::int64_t Step = 0; Step < State.range(0); ++Step)
	{
		(void)Session.SetField(Entities[std::size_t(Step) % Entities.size()], "Transform", "Scale",
		                       glm::vec3(float(Step % 7 + 2)), false);
	}
	const FEntity Dragged = Entities.front();
	float X = 0.0f;
	for (auto _ : State)
	{
		for (int Step = 0; Step < 10'000; ++Step)
		{
			X += 0.01f;
			benchmark::DoNotOptimize(
			    Session.SetField(Dragged, "Transform", "Position", glm::vec3(X, 0.0f, 0.0f), true));
		}
	}
	State.SetItemsProcessed(State.iterations() * 10'000);
}
BENCHMARK(MergedDragSteps)->Arg(0)->Arg(10'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

void RecordedEditsInFiftyThousandEntities(benchmark::State& State)
{
	FEditorSession Session;
	AddCubes(Session, 50'000);
	const std::vector<FEntity> Entities = Session.Commands.ListEntities();
	std::size_t Next = 0;
	for (auto _ : State)
	{
		const FEntity Entity = Entities[Next++ % Entities.size()];
		benchmark::DoNotOptimize(Session.SetField(Entity, "Model", "Tint", glm::vec3(float(Next % 3)), false));
		benchmark::DoNotOptimize(Session.CreateCube());
		benchmark::DoNotOptimize(Session.DestroyEntity(Session.Selection.Entities.back()));
	}
	State.SetItemsProcessed(State.iterations() * 3);
}
BENCHMARK(RecordedEditsInFiftyThousandEntities)->Unit(benchmark::kMicrosecond);

// A Brush added to a cube rewrites the cube's Model asset, which its undo step records; the
// sync and the record cost one entity's work, whatever the scene holds.
void BrushAddedAndUndoneInFiftyThousandEntities(benchmark::State& State)
{
	FEditorSession Session;
	AddCubes(Session, 50'000);
	const std::vector<FEntity> Entities = Session.Commands.ListEntities();
	std::size_t Next = 0;
	for (auto _ : State)
	{
		const FEntity Entity = Entities[Next++ % Entities.size()];
		benchmark::DoNotOptimize(Session.AddComponent(Entity, "Brush"));
		benchmark::DoNotOptimize(Session.Undo());
	}
	State.SetItemsProcessed(State.iterations() * 2);
}
BENCHMARK(BrushAddedAndUndoneInFiftyThousandEntities)->Unit(benchmark::kMicrosecond);

void PasteTenThousandEntities(benchmark::State& State)
{
	FEditorSession Session;
	AddCubes(Session, 10'000);
	Session.Selection.Entities = Session.Commands.ListEntities();
	FEditorClipboard Clipboard;
	(void)Clipboard.CopySelection(Session);
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Clipboard.PasteAll(Session, glm::vec3(0.0f, 0.0f, 200.0f)));
		State.PauseTiming();
		(void)Session.Undo();
		State.ResumeTiming();
	}
}
BENCHMARK(PasteTenThousandEntities)->Unit(benchmark::kMillisecond)->Iterations(5);

void DestroyTenThousandSelected(benchmark::State& State)
{
	FEditorSession Session;
	AddCubes(Session, 10'000);
	for (auto _ : State)
	{
		Session.Selection.Entities = Session.Commands.ListEntities();
		benchmark::DoNotOptimize(Session.DestroySelection());
		State.PauseTiming();
		(void)Session.Undo();
		State.ResumeTiming();
	}
}
BENCHMARK(DestroyTenThousandSelected)->Unit(benchmark::kMillisecond)->Iterations(5);

// The editing frame's session work with nothing changing.
void EditorTickOnFiftyThousandEntities(benchmark::State& State)
{
	FEditorSession Session;
	AddCubes(Session, 50'000);
	for (auto _ : State)
	{
		Session.Tick(1.0 / 60.0);
	}
}
BENCHMARK(EditorTickOnFiftyThousandEntities)->Unit(benchmark::kMillisecond);
} // namespace
