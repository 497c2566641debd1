#pragma once

// The editor window's tests: the new project "Demo" on disk with its blank scene open in a
// session, and the editor window over it drawn by a headless ImGui frame, with no renderer or
// with a software GPU's model renderer over the project's Content folder.

#include "KorvoEditorUi/MainWindow/EditorUi.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"
#include "KorvoRHI/HeadlessGpu.h"
#include "KorvoRHI/ModelRenderer.h"
#include "KorvoTest/TempFolder.h"
#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct ImGuiWindow;

class EditorUiFixture : public testing::Test
{
protected:
	// The window goes first, then the renderer it draws with, then the device under both.
	void TearDown() override;

	// Creates "Demo" in Temp and opens its blank scene, to be saved back in place; ProjectFolder
	// and Content are then the project's folders.
	void OpenDemoProject();
	// The window over the open project, drawing models with Renderer when there is one.
	void OpenWindow();
	// The window over a new renderer of Content on the software GPU. Where no Vulkan device
	// exists the test is skipped, which its SetUp checks with IsSkipped().
	void OpenWindowOnGpu();

	// With only Documents unsaved, quitting waits for the answer to the unsaved-changes prompt,
	// which the next frames show.
	void ExpectQuitToAskFirst(const std::vector<std::string>& Documents);

	// The window or popup Name when the last frame drew it, else null.
	ImGuiWindow* FindShownWindow(const char* Name) const;
	bool IsPopupOpen(const char* Name) const { return FindShownWindow(Name) != nullptr; }
	// The centre of button Index of the row of Labels that ends popup Name.
	ImVec2 LastRowButton(const char* Name, const std::vector<std::string>& Labels, std::size_t Index) const;

	FTempFolder Temp;
	std::filesystem::path ProjectFolder;
	std::filesystem::path Content;
	FEditorSession Session;
	FEditorCamera Camera;
	FRenderSettings Settings;
	FImguiFixture Ui{ImVec2(1600.0f, 900.0f)};
	std::unique_ptr<FHeadlessGpu> Gpu;
	std::unique_ptr<FModelRenderer> Renderer;
	std::unique_ptr<FEditorUi> Window;
	FImguiFixture::FDrawFunction Draw = [this]
	{
		Window->Draw(nullptr, false, nullptr, false, nullptr, false);
	};
};

// The window over a software GPU's renderer and a project holding the skinned two-joint model
// "Models/Legs.gltf" (its clip "Walk" keys the knee), shown by the entity "Legs", which its
// creation left selected.
class EditorUiLegsFixture : public EditorUiFixture
{
protected:
	void SetUp() override;

	FEntity Legs;
};
