// Per-frame costs of the viewport's transform tools while a view is hovered: the gizmo's hit test
// (three rings of 64 segments in Rotate mode, three segments otherwise), one drag update, and the
// collider handles rebuilt and picked. Each runs once per hovered view per frame, so all of them
// must stay far below a millisecond.

#include "KorvoEditorUi/Viewport/ColliderHandles.h"
#include "KorvoEditorUi/Viewport/Gizmo.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

namespace
{
FViewBasis MakeBasis()
{
	return MakeViewBasis(glm::vec3(3, 4, 8), glm::vec3(0.0f), glm::vec3(0, 1, 0), 1.0f, glm::vec2(1280, 720));
}

FGizmoTransform MakeTransform()
{
	FGizmoTransform Transform;
	Transform.Position = glm::vec3(0.5f, 0.2f, -0.3f);
	Transform.Rotation = glm::angleAxis(0.6f, glm::normalize(glm::vec3(1, 2, 3)));
	return Transform;
}

void HitTestInMode(benchmark::State& State, EGizmoMode Mode)
{
	const FViewBasis Basis = MakeBasis();
	const FGizmoTransform Transform = MakeTransform();
	FGizmo Gizmo;
	Gizmo.Mode = Mode;
	Gizmo.bLocal = true;
	const float Length = FGizmo::GetHandleLength(Basis, Transform.Position, GizmoHandlePixels);
	float X = 0.0f;
	for (auto _ : State)
	{
		// Sweep the mouse across the gizmo so every branch is taken.
		X = X > 200.0f ? 0.0f : X + 1.0f;
		benchmark::DoNotOptimize(Gizmo.HitTest(Basis, Transform, Length, glm::vec2(540.0f + X, 360.0f), 9.0f));
	}
}

void GizmoHitTestRotate(benchmark::State& State)
{
	HitTestInMode(State, EGizmoMode::Rotate);
}

void GizmoHitTestMove(benchmark::State& State)
{
	HitTestInMode(State, EGizmoMode::Move);
}

void GizmoRotateDragUpdate(benchmark::State& State)
{
	const FViewBasis Basis = MakeBasis();
	const FGizmoTransform Transform = MakeTransform();
	FGizmo Gizmo;
	Gizmo.Mode = EGizmoMode::Rotate;
	Gizmo.bSnapRotate = true;
	glm::vec2 Grab;
	ProjectToViewport(Basis, Transform.Position + glm::vec3(0.0f, 0.0f, 1.0f), Grab);
	if (!Gizmo.BeginDrag(1, Transform, MakeViewRay(Basis, Grab)))
	{
		State.SkipWithError("The drag did not start.");
		return;
	}
	FGizmoTransform Result;
	float X = 0.0f;
	for (auto _ : State)
	{
		X = X > 100.0f ? 0.0f : X + 1.0f;
		benchmark::DoNotOptimize(Gizmo.UpdateDrag(MakeViewRay(Basis, Grab + glm::vec2(X, 0.0f)), Result));
		benchmark::DoNotOptimize(Result);
	}
}

void ColliderHandlesBuildAndPick(benchmark::State& State)
{
	const FViewBasis Basis = MakeBasis();
	FTransformComponent Transform;
	Transform.Position = glm::vec3(0.5f, 0.2f, -0.3f);
	FColliderComponent Collider;
	Collider.Shape = "Capsule";
	float X = 0.0f;
	for (auto _ : State)
	{
		X = X > 200.0f ? 0.0f : X + 1.0f;
		const std::vector<FColliderHandle> Handles = BuildColliderHandles(Transform, Collider);
		benchmark::DoNotOptimize(PickColliderHandle(Handles, Basis, glm::vec2(540.0f + X, 360.0f), 10.0f));
	}
}
} // namespace

BENCHMARK(GizmoHitTestRotate);
BENCHMARK(GizmoHitTestMove);
BENCHMARK(GizmoRotateDragUpdate);
BENCHMARK(ColliderHandlesBuildAndPick);
