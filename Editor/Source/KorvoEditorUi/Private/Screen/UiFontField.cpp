/*
 * Lets a widget's font be picked from the project's fonts or from those installed on the computer.
 * The first opening of the list starts one background scan; PollFonts must be called repeatedly to
 * take over its result, and the list shows a waiting text until then. Choosing a system font
 * copies it into Content first, and the widget then stores the path of the copy. The document is
 * edited after the list has been closed off, in one step.
 */
#include "KorvoEditorUi/Screen/UiEditorPanel.h"

#include "KorvoEditorUi/Shell/FieldLabels.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <chrono>
#include <system_error>

namespace
{
std::string ToLower(std::string_view Text)
{
	std::string Lower(Text);
	for (char& Byte : Lower)
	{
		if (Byte >= 'A' && Byte <= 'Z')
		{
			Byte = static_cast<char>(Byte - 'A' + 'a');
		}
	}
	return Lower;
}

void SectionTitle(const char* Title)
{
	ImGui::TextDisabled("%s", Title);
	ImGui::Separator();
}
} // namespace

// The result holds indices into Fonts, so it is good for as long as that list is unchanged. An
// empty search is found at position 0 of each name and shows the whole list.
std::vector<std::size_t> FilterSystemFonts(const std::vector<FSystemFont>& Fonts, std::string_view Search)
{
	const std::string Needle = ToLower(Search);
	std::vector<std::size_t> Shown;
	for (std::size_t Index = 0; Index < Fonts.size(); ++Index)
	{
		if (Fonts[Index].LowerName.find(Needle) != std::string::npos)
		{
			Shown.push_back(Index);
		}
	}
	return Shown;
}

void FUiEditorPanel::StartFontScan()
{
	if (bFontScanStarted)
	{
		return;
	}
	// Set before the attempt, so a scan that cannot start is not tried again at the next opening.
	bFontScanStarted = true;
	try
	{
		FontScan = std::async(std::launch::async, FontScanner);
	}
	catch (const std::system_error&)
	{
		// No thread to scan on: the project's fonts and the built-in one still work.
		SystemFonts.clear();
		bSystemFontsReady = true;
	}
}

void FUiEditorPanel::PollFonts()
{
	if (!FontScan.valid() || FontScan.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
	{
		return;
	}
	try
	{
		SystemFonts = FontScan.get();
	}
	catch (const std::exception&)
	{
		SystemFonts.clear();
	}
	FontScan = {};
	// Also set after a failed scan, with an empty list: the field then says that no fonts were
	// found instead of waiting on.
	bSystemFontsReady = true;
}

bool FUiEditorPanel::FieldFont(const FUiWidget& Widget)
{
	// No value means that nothing was chosen; an empty string is a choice, the built-in font.
	std::optional<std::string> Picked;
	std::string Copied;
	BeginLabelledRow("Font", InspectorLabelWidth);
	if (ImGui::BeginCombo("##Font", Widget.Font.empty() ? "Built-in" : Widget.Font.c_str(),
	                      ImGuiComboFlags_HeightLargest))
	{
		if (ImGui::IsWindowAppearing())
		{
			ContentFonts = ListContentFonts(ContentDir);
			FontSearch.clear();
			ImGui::SetKeyboardFocusHere();
			StartFontScan();
		}
		ImGui::SetNextItemWidth(-FLT_MIN);
		ImGui::InputTextWithHint("##fontsearch", "Search fonts", &FontSearch);
		const std::string Needle = ToLower(FontSearch);
		ImGui::BeginChild("##fontlist", ImVec2(380.0f, 320.0f));
		if (Needle.empty() && ImGui::Selectable("Built-in", Widget.Font.empty()))
		{
			Picked = std::string();
		}
		bool bTitled = false;
		for (const std::string& Path : ContentFonts)
		{
			if (ToLower(Path).find(Needle) == std::string::npos)
			{
				continue;
			}
			// The title waits for the first match, so a search that fits no project font shows no
			// empty section.
			if (!bTitled)
			{
				SectionTitle("In this project");
				bTitled = true;
			}
			if (ImGui::Selectable(Path.c_str(), Path == Widget.Font))
			{
				Picked = Path;
			}
		}
		SectionTitle("On this computer");
		if (!bSystemFontsReady)
		{
			ImGui::TextDisabled("Looking for fonts...");
		}
		else
		{
			const std::vector<std::size_t> Shown = FilterSystemFonts(SystemFonts, FontSearch);
			if (Shown.empty())
			{
				ImGui::TextDisabled(SystemFonts.empty() ? "No fonts were found on this computer." : "No font matches.");
			}
			ImGuiListClipper Clipper;
			Clipper.Begin(static_cast<int>(Shown.size()));
			while (Clipper.Step())
			{
				for (int Row = Clipper.DisplayStart; Row < Clipper.DisplayEnd; ++Row)
				{
					const FSystemFont& Font = SystemFonts[Shown[static_cast<std::size_t>(Row)]];
					// The row number keeps two fonts of the same name apart for ImGui.
					ImGui::PushID(Row);
					const bool bChosen = ImGui::Selectable(Font.Name.c_str(), false);
					if (ImGui::IsItemHovered())
					{
						ImGui::SetTooltip("%s", Font.Path.string().c_str());
					}
					ImGui::PopID();
					if (!bChosen)
					{
						continue;
					}
					const TResult<std::string> Installed = InstallFontIntoContent(ContentDir, Font.Path);
					if (!Installed)
					{
						Report(Installed.ToStatus());
						// A failed copy leaves Picked without a value, so the list stays open and
						// the widget keeps its font.
						continue;
					}
					Picked = Installed.Value;
					Copied = "Copied " + Font.Name + " to Content/" + Installed.Value;
				}
			}
		}
		ImGui::EndChild();
		ImGui::TextDisabled(
		    "A font of this computer is copied into Content/Fonts.\nCheck its licence before you ship a "
		    "game with it.");
		if (Picked)
		{
			// The rows sit in a child window, where a Selectable does not close the list by
			// itself.
			ImGui::CloseCurrentPopup();
		}
		ImGui::EndCombo();
	}
	if (!Picked)
	{
		return false;
	}
	const std::string Font = *Picked;
	const FStatus Edited = Model.EditWidget(Widget.Name,
	                                        [&Font](FUiWidget& Target)
	                                        {
		                                        Target.Font = Font;
		                                        return FStatus::Success();
	                                        },
	                                        {});
	Report(Edited);
	if (Edited && !Copied.empty())
	{
		// Written after Report, so that the note about the copied file is what the status line
		// shows.
		StatusText = Copied;
		bStatusError = false;
	}
	// True means that a font was chosen, even when the document refused the edit.
	return true;
}
