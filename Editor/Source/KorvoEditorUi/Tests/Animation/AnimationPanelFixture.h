#pragma once

// The timeline's tests: the Legs model and entity, and a headless ImGui frame that draws the
// panel in a fixed host window. Positions of the transport row, the ruler and the rows follow
// from the default style.

#include "KorvoEditorUi/Animation/AnimationPanel.h"

#include "Animation/AnimationLegsFixture.h"
#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Animation/AnimationEditModel.h"
#include "KorvoEditorUi/Animation/AnimationTimeline.h"
#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

class AnimationPanelFixture : public AnimationLegsFixture
{
protected:
	// The timeline is then 1024 px wide: a time of k / 1024 s lies on a whole pixel.
	static constexpr float HostWidth = 1238.0f;
	static constexpr float HostHeight = 420.0f;

	// Adds the component outside the undo history, playing Clip from Time.
	FAnimationComponent& AddAnimation(FEntity Entity, const std::string& Clip = "Walk", float Time = 0.0f,
	                                  bool bLoop = true)
	{
		FAnimationComponent Component;
		Component.Clip = Clip;
		Component.Time = Time;
		Component.bLoop = bLoop;
		Component.bPlaying = false;
		Session.Registry.Add<FAnimationComponent>(Entity, Component);
		return Session.Registry.Get<FAnimationComponent>(Entity);
	}

	FAnimationComponent& ResetAnimation(FEntity Entity, const std::string& Clip = "Walk", float Time = 0.0f,
	                                    bool bLoop = true)
	{
		if (Session.Registry.Has<FAnimationComponent>(Entity))
		{
			Session.Registry.Remove<FAnimationComponent>(Entity);
		}
		return AddAnimation(Entity, Clip, Time, bLoop);
	}

	void CopyFilter(const char* Text) { std::snprintf(Panel.Filter, sizeof(Panel.Filter), "%s", Text); }

	FAnimationComponent& Animation(FEntity Entity) { return Session.Registry.Get<FAnimationComponent>(Entity); }

	// The edit model over the renderer's clips, handed to the panel as the window does.
	void AttachEditModel()
	{
		const std::shared_ptr<const FImportedModel> Rig = Renderer->GetModelRig(LegsIndex);
		ASSERT_NE(Rig, nullptr);
		const std::vector<FAnimationClip>* Clips = Renderer->GetImportedClips(LegsIndex);
		ASSERT_NE(Clips, nullptr);
		EditModel.Open(LegsModel, MakeAnimationRig(*Rig), *Clips, *Clips);
		Panel.EditModel = &EditModel;
	}

	// The function one frame draws: the panel for Entity in a fixed host window.
	FImguiFixture::FDrawFunction Body(FEntity Entity, float DeltaSeconds = 0.0f)
	{
		return [this, Entity, DeltaSeconds]()
		{
			BeginHost();
			Panel.DrawBody(Session, *Renderer, Entity, DeltaSeconds);
			EndHost();
		};
	}

	void BeginHost()
	{
		ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
		ImGui::SetNextWindowSize(ImVec2(HostWidth, HostHeight));
		ImGui::Begin("Host", nullptr,
		             ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
		                 ImGuiWindowFlags_NoSavedSettings);
		if (bCaptureText)
		{
			ImGui::LogToFile(-1, LogPath().c_str());
		}
	}

	void EndHost()
	{
		if (bCaptureText && GImGui->LogEnabled)
		{
			ImGui::LogFinish();
		}
		ImGui::End();
	}

	// The text one frame wrote into the host window, up to and with the first popup that ended
	// (ImGui stops logging there), but not what was painted straight onto draw lists.
	std::string TextOf(const FImguiFixture::FDrawFunction& Draw)
	{
		std::filesystem::remove(LogPath());
		bCaptureText = true;
		Imgui.RunFrame(Draw);
		bCaptureText = false;
		std::ifstream File(LogPath(), std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
	}

	std::string LogPath() const { return (Content.Get() / "ImguiText.log").string(); }

	// Whether the popup Name, opened inside the tracks child, is open.
	bool IsTracksPopupOpen(const char* Name) const
	{
		ImGuiWindow* Tracks = TracksWindow();
		if (Tracks == nullptr)
		{
			return false;
		}
		const ImGuiID Id = ImHashStr(Name, 0, Tracks->ID);
		for (const ImGuiPopupData& Popup : GImGui->OpenPopupStack)
		{
			if (Popup.PopupId == Id)
			{
				return true;
			}
		}
		return false;
	}

	// Draws until the layout has settled.
	void Settle(FEntity Entity) { Imgui.RunFrames(3, Body(Entity)); }

	// ---- Geometry, from the default style

	float FrameHeight() const { return ImGui::GetFrameHeight(); }
	ImVec2 Padding() const { return ImGui::GetStyle().WindowPadding; }
	ImVec2 Spacing() const { return ImGui::GetStyle().ItemSpacing; }
	// Left edges of the transport row's items in order: play, stop, Loop, the Speed field, the
	// Blend field, the time readout (its text), the filter, Snap and New curve (these two while
	// editing). Speed and Blend each follow their label, and a double gap parts the fields from
	// the next label.
	float TransportItemLeft(int Index, const char* Readout = "0.00 s / 1.00 s") const
	{
		const ImGuiStyle& Style = ImGui::GetStyle();
		const float Size = FrameHeight();
		const float Gap = 2.0f * Style.ItemSpacing.x;
		const auto Labelled = [&](float Field, const char* Label)
		{
			return Field + Style.ItemInnerSpacing.x + ImGui::CalcTextSize(Label).x;
		};
		struct FItem
		{
			float Width;
			float GapBefore;
			float LabelBefore;
		};
		const FItem Items[] = {{Size, 0.0f, 0.0f},
		                       {Size, Style.ItemSpacing.x, 0.0f},
		                       {Labelled(Size, "Loop"), Style.ItemSpacing.x, 0.0f},
		                       {110.0f, Gap, Labelled(0.0f, "Speed")},
		                       {110.0f, Gap, Labelled(0.0f, "Blend")},
		                       {ImGui::CalcTextSize(Readout).x, Gap, 0.0f},
		                       {140.0f, Style.ItemSpacing.x, 0.0f},
		                       {Labelled(Size, "Snap"), Style.ItemSpacing.x, 0.0f},
		                       {0.0f, Style.ItemSpacing.x, 0.0f}};
		float X = Padding().x;
		for (int Item = 0; Item <= Index && Item < 9; ++Item)
		{
			X += Items[Item].GapBefore + Items[Item].LabelBefore;
			if (Item < Index)
			{
				X += Items[Item].Width;
			}
		}
		return X;
	}
	float TransportRowY() const { return Padding().y + FrameHeight() + Spacing().y + FrameHeight() * 0.5f; }
	// Centre of the transport row's Index-th square button (0 play, 1 stop).
	ImVec2 TransportButton(int Index) const
	{
		return ImVec2(TransportItemLeft(Index) + FrameHeight() * 0.5f, TransportRowY());
	}
	// A point of the Speed field.
	ImVec2 SpeedField() const { return ImVec2(TransportItemLeft(3), TransportRowY()); }
	float RulerTop() const { return Padding().y + 2.0f * (FrameHeight() + Spacing().y); }

	ImGuiWindow* TracksWindow() const
	{
		for (ImGuiWindow* Window : GImGui->Windows)
		{
			if (std::string_view(Window->Name).starts_with("Host/##tracks") && Window->WasActive)
			{
				return Window;
			}
		}
		return nullptr;
	}
	float LabelX() const { return Padding().x + 190.0f; }
	float TimelineWidth() const
	{
		const ImGuiWindow* Tracks = TracksWindow();
		return Tracks == nullptr ? 0.0f : std::max(Tracks->Size.x - 198.0f, 50.0f);
	}
	float KeyX(float Time, float Duration = 1.0f) const
	{
		return LabelX() + TimeToTimelineX(Time, Duration, TimelineWidth());
	}
	float RowY(int Row) const
	{
		const ImGuiWindow* Tracks = TracksWindow();
		return (Tracks == nullptr ? 0.0f : Tracks->Pos.y) + 18.0f * static_cast<float>(Row) + 9.0f;
	}

	FAnimationEditModel EditModel;
	FAnimationPanel Panel;
	FImguiFixture Imgui{ImVec2(1280.0f, 720.0f)};
	bool bCaptureText = false;
};
