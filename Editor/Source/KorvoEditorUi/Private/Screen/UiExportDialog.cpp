/*
 * Runs the export of the open screen from a modal dialog. The dialog edits the export settings,
 * and its Export button makes a job whose work normally runs on another thread and reports
 * progress through the job. CollectExport has to be called repeatedly from the interface thread:
 * it polls for the result, turns it into the status text and drops the job. While a job exists an
 * export counts as running, and the dialog locks its fields by that.
 */
#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Screen/UiExport.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace
{
const ImVec4 DialogErrorColor(1.0f, 0.45f, 0.40f, 1.0f);
const ImVec4 DialogSuccessColor(0.5f, 0.9f, 0.55f, 1.0f);

EUiImageFormat FormatOf(int Index)
{
	return Index == 1 ? EUiImageFormat::Jpeg : EUiImageFormat::Png;
}
} // namespace

void FUiEditorPanel::StartExport()
{
	FUiExportOptions Options;
	// The setting is a list index: 0 to 3 gives a scale of 1 to 4, so index 2 draws at 3x.
	Options.Scale = static_cast<float>(std::clamp(ExportScale, 0, 3) + 1);
	Options.Background = bExportWithoutBackground ? glm::vec4(0.0f) : ExportBackground;
	Options.Format = FormatOf(ExportFormat);
	Options.Quality = ExportQuality;
	Export = std::make_unique<FExportJob>();
	Export->Target = ExportFile;
	// The worker writes through this raw pointer, so the job must stay in place until the result
	// is ready. CollectExport resets it after that.
	FExportJob* Job = Export.get();
	// The document and the settings are copied, so edits made while the worker draws do not reach
	// the picture.
	auto Run = [Job, Document = Model.Document, Options, Content = ContentDir, Target = ExportFile]()
	{
		return ExportUiScreenToFile(Document, Options, Content, Target, &Job->Warnings,
		                            [Job](std::uint32_t Done, std::uint32_t Total)
		                            {
			                            Job->Done = Done;
			                            Job->Total = Total;
			                            return !Job->bCancel;
		                            });
	};
	// A worker keeps the window drawing through a large picture; without one the export runs
	// here rather than not at all.
	try
	{
		Export->Result = std::async(std::launch::async, Run);
	}
	catch (const std::system_error&)
	{
		std::promise<FStatus> Finished;
		// Wrapping the finished status in a future lets CollectExport treat both ways alike.
		Finished.set_value(Run());
		Export->Result = Finished.get_future();
	}
}

void FUiEditorPanel::CollectExport()
{
	if (!Export || !Export->Result.valid() ||
	    Export->Result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
	{
		return;
	}
	FStatus Status;
	try
	{
		// get() rethrows what the worker threw. After it the worker no longer touches the job, so
		// Warnings can be read.
		Status = Export->Result.get();
	}
	catch (const std::exception& Error)
	{
		Status = FStatus::Failure(std::string("The export failed: ") + Error.what());
	}
	bExportFailed = !Status;
	if (Status)
	{
		// The job's own target is named, since ExportFile can be rebuilt while a job runs if the
		// dialog is requested again.
		ExportStatus = "Saved " + Export->Target;
		for (const std::string& Warning : Export->Warnings)
		{
			ExportStatus += "\n" + Warning;
		}
	}
	else
	{
		ExportStatus = Status.Error;
	}
	Export.reset();
}

void FUiEditorPanel::DrawExportDialog()
{
	if (bExportRequested)
	{
		bExportRequested = false;
		// Forgetting the screen makes the comparison below build a new default file name for a
		// screen that has a path.
		ExportFileScreen.clear();
		ExportStatus.clear();
		bExportFailed = false;
		ImGui::OpenPopup("Export picture");
	}
	ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
	if (!ImGui::BeginPopupModal("Export picture", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
	{
		return;
	}
	// Taken once per frame: the Export button below creates the job halfway through, and the
	// branches must keep to one answer.
	const bool bRunning = Export != nullptr;
	ImGui::BeginDisabled(bRunning);
	const char* Formats[] = {"PNG", "JPEG"};
	const bool bFormatChanged = ImGui::Combo("Format", &ExportFormat, Formats, 2);
	ExportFormat = std::clamp(ExportFormat, 0, 1);
	const EUiImageFormat Format = FormatOf(ExportFormat);
	if (Model.Path != ExportFileScreen)
	{
		ExportFileScreen = Model.Path;
		ExportFile =
		    (GetDefaultUiExportFolder(ContentDir) / MakeUiExportFileName(Model.Document.Name, Format)).string();
	}
	else if (bFormatChanged)
	{
		// Only the extension changes, so a folder and a name typed by the user stay.
		ExportFile = std::filesystem::path(ExportFile).replace_extension(GetUiImageExtension(Format)).string();
	}
	const char* Scales[] = {"1x", "2x", "3x", "4x"};
	ImGui::Combo("Scale", &ExportScale, Scales, 4);
	ExportScale = std::clamp(ExportScale, 0, 3);
	FUiExportOptions SizeOptions;
	SizeOptions.Scale = static_cast<float>(ExportScale + 1);
	const glm::vec2 Size = GetUiExportSize(Model.Document, SizeOptions);
	ImGui::TextDisabled("The picture is %.0f x %.0f pixels.", static_cast<double>(Size.x), static_cast<double>(Size.y));
	ImGui::Checkbox(Format == EUiImageFormat::Jpeg ? "White background" : "Transparent background",
	                &bExportWithoutBackground);
	ImGui::BeginDisabled(bExportWithoutBackground);
	ImGui::ColorEdit4("Background", &ExportBackground.x,
	                  ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_AlphaPreviewHalf);
	ImGui::EndDisabled();
	if (Format == EUiImageFormat::Jpeg)
	{
		ImGui::SliderInt("Quality", &ExportQuality, 1, 100, "%d");
	}
	ImGui::SetNextItemWidth(520.0f);
	ImGui::InputText("File", &ExportFile);
	std::error_code Error;
	// The error code takes up failures of half-typed paths, which the plain overload would throw.
	if (std::filesystem::exists(ExportFile, Error) && !Error)
	{
		ImGui::TextDisabled("This file exists and will be replaced.");
	}
	ImGui::EndDisabled();
	if (!ExportStatus.empty())
	{
		ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 520.0f);
		ImGui::TextColored(bExportFailed ? DialogErrorColor : DialogSuccessColor, "%s", ExportStatus.c_str());
		ImGui::PopTextWrapPos();
	}
	ImGui::Spacing();
	if (bRunning)
	{
		// The floor of 1 keeps the division defined while no total has been reported.
		const std::uint32_t Total = std::max(1u, Export->Total.load());
		ImGui::ProgressBar(static_cast<float>(Export->Done.load()) / static_cast<float>(Total), ImVec2(300.0f, 0.0f),
		                   "Drawing the picture...");
		ImGui::SameLine();
		if (ImGui::Button("Stop"))
		{
			// A request, not an instant stop: the worker sees it at its next progress report, and
			// the dialog stays locked until CollectExport drops the job.
			Export->bCancel = true;
		}
	}
	else if (ImGui::Button("Export"))
	{
		StartExport();
	}
	ImGui::SameLine();
	ImGui::BeginDisabled(bRunning);
	if (ImGui::Button("Close"))
	{
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndDisabled();
	ImGui::EndPopup();
}
