// The scene viewport over 10,000 model entities: one click's pick (markers first, then the
// cached model boxes, world box before exact box), the rebuild of the pick boxes after an edit
// (once per change, not per frame), and one whole viewport frame of CPU work (toolbar, picking
// and gizmo handling, markers, selection box and gizmo drawing) with nothing rendered.

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EditorMarkers.h"
#include "KorvoEditorUi/Viewport/EditorViewport.h"
#include "KorvoEditorUi/Viewport/ViewportPicking.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>
#include <vector>

namespace
{
constexpr int SceneSide = 100; // 100 x 100 models

bool UnitBounds(std::string_view Asset, glm::vec3& OutMin, glm::vec3& OutMax)
{
	if (Asset.empty())
	{
		return false;
	}
	OutMin = glm::vec3(-0.5f);
	OutMax = glm::vec3(0.5f);
	return true;
}

// A 100 x 100 grid of unit cubes two units apart on the ground, a few lights among them.
std::unique_ptr<FEditorSession> MakeScene()
{
	auto Session = std::make_unique<FEditorSession>();
	for (int Z = 0; Z < SceneSide; ++Z)
	{
		for (int X = 0; X < SceneSide; ++X)
		{
			const FEntity Entity = Session->CreateCube().Value;
			(void)Session->Commands.SetField(
			    Entity, "Transform", "Position",
			    FFieldValue(glm::vec3(float(X - SceneSide / 2) * 2.0f, 0.0f, float(Z - SceneSide / 2) * 2.0f)));
		}
	}
	for (int Index = 0; Index < 20; ++Index)
	{
		(void)Session->CreateDirectionalLight();
	}
	Session->MarkChanged();
	return Session;
}

FViewBasis MakeBasis()
{
	return MakeViewBasis(glm::vec3(0, 30, 60), glm::vec3(0.0f), glm::vec3(0, 1, 0), 1.0471976f, glm::vec2(1280, 720));
}

void PickOnePointIn10000Models(benchmark::State& State)
{
	const std::unique_ptr<FEditorSession> Session = MakeScene();
	const FViewBasis Basis = MakeBasis();
	const std::vector<FEditorMarker> Markers = BuildEditorMarkers(*Session);
	FPickScene Scene;
	RefreshPickScene(Scene, *Session, UnitBounds);
	float X = 0.0f;
	for (auto _ : State)
	{
		X = X > 1200.0f ? 0.0f : X + 7.0f;
		const glm::vec2 Mouse(40.0f + X, 400.0f);
		const FEditorMarker* Marker = PickEditorMarker(Markers, Basis, Mouse, 16.0f);
		RefreshPickScene(Scene, *Session, UnitBounds);
		benchmark::DoNotOptimize(Marker != nullptr ? Marker->Entity : PickModel(Scene, MakeViewRay(Basis, Mouse)));
	}
}
BENCHMARK(PickOnePointIn10000Models)->Unit(benchmark::kMicrosecond);

void RebuildPickBoxesOf10000Models(benchmark::State& State)
{
	const std::unique_ptr<FEditorSession> Session = MakeScene();
	FPickScene Scene;
	for (auto _ : State)
	{
		InvalidatePickScene(Scene);
		RefreshPickScene(Scene, *Session, UnitBounds);
		benchmark::DoNotOptimize(Scene.Entries.data());
	}
}
BENCHMARK(RebuildPickBoxesOf10000Models)->Unit(benchmark::kMillisecond);

void ViewportFrameOver10000Models(benchmark::State& State)
{
	const std::unique_ptr<FEditorSession> Session = MakeScene();
	FEditorCamera Camera;
	Camera.SetLookAt(glm::vec3(0, 30, 60), glm::vec3(0.0f));
	ImGuiContext* Context = ImGui::CreateContext();
	ImGuiIO& Io = ImGui::GetIO();
	Io.IniFilename = nullptr;
	Io.DisplaySize = ImVec2(1600, 900);
	Io.DeltaTime = 1.0f / 60.0f;
	unsigned char* Pixels = nullptr;
	int Width = 0;
	int Height = 0;
	Io.Fonts->GetTexDataAsRGBA32(&Pixels, &Width, &Height);
	{
		FEditorViewport Viewport(*Session, Camera, UnitBounds);
		// One selected model: its box and gizmo are drawn every frame; the mouse hovers the view.
		Session->Selection.SelectOnly(Session->Commands.ListEntities()[SceneSide * SceneSide / 2]);
		Io.MousePos = ImVec2(700, 500);
		const auto Frame = [&]()
		{
			ImGui::NewFrame();
			ImGui::SetNextWindowPos(ImVec2(0, 0));
			ImGui::SetNextWindowSize(ImVec2(1400, 850));
			Viewport.Draw(ImTextureID{}, true);
			ImGui::Render();
		};
		Frame();
		Frame();
		for (auto _ : State)
		{
			Frame();
			benchmark::DoNotOptimize(ImGui::GetDrawData());
		}
	}
	ImGui::DestroyContext(Context);
}
BENCHMARK(ViewportFrameOver10000Models)->Unit(benchmark::kMicrosecond);
} // namespace
