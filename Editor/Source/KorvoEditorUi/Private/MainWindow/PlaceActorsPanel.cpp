/*
 * Lists the palette items that match a category and a search text, and places one in the scene on
 * a click or offers it as a drag payload. DrawContents draws the search box and the category chips
 * first, then filters with their current values, so a change shows in the same frame. A click runs
 * PlacePaletteItem, which spawns the item ahead of the camera and logs a failure. A drag carries
 * just the item's id and leaves the spawning to the drop target.
 */
#include "KorvoEditorUi/MainWindow/PlaceActorsPanel.h"

#include "KorvoEditorUi/Session/CreatePalette.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/PaletteSpawn.h"
#include "KorvoEditorUi/Shell/EditorIconLookups.h"
#include "KorvoEditorUi/Shell/EditorIcons.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <vector>

namespace
{
constexpr ImU32 IconBoxColor = 0x46000000;
const ImVec4 SelectedChipColor(0.30f, 0.56f, 1.0f, 0.55f);

// Category is both input and output: an empty string stands for the "All" chip, and any other
// value is compared with the label itself.
void DrawCategoryChips(std::string& Category)
{
	std::vector<std::string> Labels = {"All"};
	const std::vector<std::string>& Categories = GetPaletteCategories();
	Labels.insert(Labels.end(), Categories.begin(), Categories.end());
	const ImGuiStyle& Style = ImGui::GetStyle();
	for (std::size_t Index = 0; Index < Labels.size(); ++Index)
	{
		const std::string& Label = Labels[Index];
		if (Index > 0)
		{
			// ImGui does not wrap buttons, so the next chip's right end is worked out beforehand.
			// The 18 is twice the horizontal frame padding of 9 pushed below. If the last chip
			// ends at 200, the spacing is 8 and the text is 40 wide, the chip needs 266 and stays
			// on the line when the right edge lies beyond that.
			const float RightEdge = ImGui::GetWindowPos().x + ImGui::GetWindowWidth() - Style.WindowPadding.x;
			const float Width = ImGui::CalcTextSize(Label.c_str()).x;
			if (RightEdge > ImGui::GetItemRectMax().x + Style.ItemSpacing.x + 18.0f + Width)
			{
				ImGui::SameLine();
			}
		}
		ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(9.0f, 3.0f));
		ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 11.0f);
		// Worked out before the button can change Category, so a newly picked chip gets its colour
		// in the next frame.
		const bool bSelected = (Index == 0 && Category.empty()) || Category == Label;
		ImGui::PushStyleColor(ImGuiCol_Button, bSelected ? SelectedChipColor : Style.Colors[ImGuiCol_Button]);
		if (ImGui::Button(Label.c_str()))
		{
			Category = Index == 0 ? std::string() : Label;
		}
		ImGui::PopStyleColor();
		ImGui::PopStyleVar(2);
	}
}
} // namespace

// The spawn point is the camera position plus six times its forward vector: from (0, 0, 2) looking
// along (1, 0, 0) it is (6, 0, 2). A failure is logged here and also returned, so a caller may
// ignore the result without losing the message.
TResult<FEntity> PlacePaletteItem(FEditorSession& Session, const FEditorCamera& Camera, const FPaletteItem& Item)
{
	const glm::vec3 Point = Camera.Position + 6.0f * Camera.GetForward();
	TResult<FEntity> Spawned = SpawnPaletteItem(Session, Item.Id, Point);
	if (!Spawned)
	{
		Session.Log.Add(EEditorLogLevel::Error, "Cannot add " + Item.Label + ": " + Spawned.Error);
	}
	return Spawned;
}

void FPlaceActorsPanel::Draw(FEditorSession& Session, FEditorCamera& Camera, bool* Open)
{
	ImGui::Begin("Place Actors", Open);
	DrawContents(Session, Camera);
	ImGui::End();
}

void FPlaceActorsPanel::DrawContents(FEditorSession& Session, FEditorCamera& Camera)
{
	ImGui::SetNextItemWidth(-FLT_MIN);
	ImGui::InputTextWithHint("##search", "Search Classes", &Search);
	DrawCategoryChips(Category);
	ImGui::Spacing();
	ImGui::Separator();
	// A child region of its own lets the items scroll while the search box and chips stay in
	// place.
	ImGui::BeginChild("##items", ImVec2(0.0f, 0.0f), false, 0);
	// While the scene plays the rows cannot be clicked, though they are still listed and show
	// their tooltips.
	ImGui::BeginDisabled(Session.bPlaying);

	const std::vector<FPaletteItem> Items = FilterPaletteItems(Category, Search);
	if (Items.empty())
	{
		ImGui::TextDisabled("Nothing matches");
	}
	// With a frame height of 20 a row is 34 high and its icon box 28, which leaves 3 above and
	// below the box.
	const float RowHeight = 1.7f * ImGui::GetFrameHeight();
	const float Box = RowHeight - 6.0f;
	const ImU32 TextColor = ImGui::GetColorU32(ImGuiCol_Text);
	for (const FPaletteItem& Item : Items)
	{
		ImGui::PushID(Item.Id.c_str());
		const ImVec2 Corner = ImGui::GetCursorScreenPos();
		const bool bClicked = ImGui::Selectable("##row", false, 0, ImVec2(0.0f, RowHeight));
		ImDrawList* DrawList = ImGui::GetWindowDrawList();
		const ImVec2 BoxMin(Corner.x + 3.0f, Corner.y + 3.0f);
		DrawList->AddRectFilled(BoxMin, ImVec2(BoxMin.x + Box, BoxMin.y + Box), IconBoxColor, 5.0f);
		DrawEditorIcon(DrawList, IconForPaletteItem(Item.Id), ImVec2(BoxMin.x + Box * 0.5f, BoxMin.y + Box * 0.5f),
		               0.78f * Box, ColorForPaletteCategory(Item.Category));
		// Forcing the alpha bits keeps the label opaque even where the disabled state lowers the
		// style's alpha. Draw list calls add no ImGui item, so the hover and drag tests below
		// still refer to the Selectable.
		DrawList->AddText(
		    ImVec2(Corner.x + 3.0f + Box + 10.0f, Corner.y + (RowHeight - ImGui::GetTextLineHeight()) * 0.5f),
		    TextColor | IM_COL32_A_MASK, Item.Label.c_str());
		if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
		{
			ImGui::SetTooltip("%s\n\nClick to add it in front of the camera, or drag it into the viewport.",
			                  Item.Description.c_str());
		}
		if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceAllowNullID))
		{
			// The size includes the terminating zero, so the receiver can read the payload as a C
			// string: an id of 4 characters is sent as 5 bytes. ImGui keeps its own copy, so the
			// payload outlives Items.
			ImGui::SetDragDropPayload(PaletteDragPayloadType, Item.Id.c_str(), Item.Id.size() + 1);
			ImGui::TextUnformatted(Item.Label.c_str());
			ImGui::EndDragDropSource();
		}
		if (bClicked)
		{
			PlacePaletteItem(Session, Camera, Item);
		}
		ImGui::PopID();
	}
	ImGui::EndDisabled();
	ImGui::EndChild();
}
