/*
 * Draws the scene's entities as a filterable two-column list and turns clicks, menu choices and
 * the Delete key into changes on the editor session. Draw wraps DrawContents in a window;
 * DrawContents gets its rows from RefreshRows, which keeps a cached list and rebuilds it when the
 * session or the filter has moved on. Row clicks go through ApplyOutlinerClick, a free function
 * that works on plain arguments and makes no ImGui calls. Focus and delete are noted while the
 * table is drawn and carried out after it, so the session loses no entities while rows are being
 * walked.
 */
#include "KorvoEditorUi/MainWindow/OutlinerPanel.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/EditorIconLookups.h"
#include "KorvoEditorUi/Shell/EditorIcons.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"

#include "KorvoCore/Components.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <optional>

namespace
{
// Linear search by entity. An empty result means the entity has no row in this list, for example
// because the filter hides it.
std::optional<std::size_t> FindRow(const std::vector<FOutlinerRow>& Rows, FEntity Entity)
{
	for (std::size_t Index = 0; Index < Rows.size(); ++Index)
	{
		if (Rows[Index].Entity == Entity)
		{
			return Index;
		}
	}
	return std::nullopt;
}

bool IsSelected(const FEditorSession& Session, FEntity Entity)
{
	const std::vector<FEntity>& Selected = Session.Selection.Entities;
	return std::find(Selected.begin(), Selected.end(), Entity) != Selected.end();
}

// Tests that the entity is alive before asking for the component, so a row or selection entry that
// outlived its entity yields null, the same answer as an entity without a model.
const FModelComponent* FindModel(FEditorSession& Session, FEntity Entity)
{
	return Session.Registry.IsAlive(Entity) ? Session.Registry.TryGet<FModelComponent>(Entity) : nullptr;
}
} // namespace

// Clicked must be a valid index into Rows; it is not checked here. Primary has to be the primary
// entity from before the click, because it anchors a Shift range. Shift is tested first, so Shift
// with the toggle key extends the selection by a range instead of toggling one row.
void ApplyOutlinerClick(FEditorSession& Session, const std::vector<FOutlinerRow>& Rows, std::size_t Clicked,
                        FEntity Primary, bool bShift, bool bToggle)
{
	const FEntity Entity = Rows[Clicked].Entity;
	FEditorSelection& Selection = Session.Selection;
	if (bShift)
	{
		// With no primary entity the clicked row is its own anchor, and the range shrinks to that
		// single row.
		const FEntity Anchor = Primary.IsNull() ? Entity : Primary;
		if (!bToggle)
		{
			Selection.Clear();
		}
		const std::optional<std::size_t> AnchorRow = FindRow(Rows, Anchor);
		// The anchor can be selected yet filtered out of the list. There is no range to measure
		// then, so just the clicked entity is added.
		if (!AnchorRow)
		{
			Selection.Add(Entity);
			return;
		}
		// The range may run upwards: with the anchor on row 5 and a click on row 2, Low is 2 and
		// High is 5. The loop adds rows 3, 4 and 5, and row 2 follows after it.
		const std::size_t Low = std::min(*AnchorRow, Clicked);
		const std::size_t High = std::max(*AnchorRow, Clicked);
		for (std::size_t Index = Low; Index <= High; ++Index)
		{
			// The clicked row is held back so that it is added last whichever way the range runs.
			if (Index != Clicked)
			{
				Selection.Add(Rows[Index].Entity);
			}
		}
		Selection.Add(Entity);
		return;
	}
	if (bToggle)
	{
		if (IsSelected(Session, Entity))
		{
			Selection.Drop(Entity);
		}
		else
		{
			Selection.Add(Entity);
		}
		return;
	}
	Selection.SelectOnly(Entity);
}

// Examples: 1 row of 1 entity gives "1 entity", and 3 rows of 12 with 2 selected gives "3 of 12
// entities (2 selected)". Equal counts are taken to mean that nothing is filtered out.
std::string FormatOutlinerFooter(std::size_t RowCount, std::size_t EntityCount, std::size_t SelectedCount)
{
	const std::string Suffix = SelectedCount > 0 ? fmt::format(" ({} selected)", SelectedCount) : std::string();
	if (RowCount == EntityCount)
	{
		return fmt::format("{} {}{}", EntityCount, EntityCount == 1 ? "entity" : "entities", Suffix);
	}
	return fmt::format("{} of {} entities{}", RowCount, EntityCount, Suffix);
}

// The returned reference points at the panel's own list, so its contents last until the next
// rebuild. During play the list is rebuilt on each call, whatever the counters say.
const std::vector<FOutlinerRow>& FOutlinerPanel::RefreshRows(const FEditorSession& Session)
{
	const std::uint32_t EntityCount = Session.Registry.GetAliveCount();
	if (!bRowsValid || Session.bPlaying || RowsChangeCounter != Session.ChangeCounter ||
	    RowsSceneGeneration != Session.SceneGeneration || RowsEntityCount != EntityCount || RowsFilter != Filter)
	{
		RefreshOutlinerRows(Session, Filter, Rows);
		// These copies are the key of the cache. A new input to RefreshOutlinerRows needs a copy
		// here and a test above, or the list would go stale.
		RowsChangeCounter = Session.ChangeCounter;
		RowsSceneGeneration = Session.SceneGeneration;
		RowsEntityCount = EntityCount;
		RowsFilter = Filter;
		bRowsValid = true;
	}
	return Rows;
}

void FOutlinerPanel::Draw(FEditorSession& Session, FEditorCamera& Camera, bool* Open)
{
	ImGui::Begin("Outliner", Open);
	DrawContents(Session, Camera);
	ImGui::End();
}

void FOutlinerPanel::DrawContents(FEditorSession& Session, FEditorCamera& Camera)
{
	ImGui::SetNextItemWidth(-FLT_MIN);
	ImGui::InputTextWithHint("##filter", "Search...", &Filter);

	// Read before any row handles a click, so a Shift click later in this frame still measures
	// from the earlier primary.
	const FEntity Primary = Session.Selection.GetPrimary(Session.Registry);
	// Only RefreshRows changes the list, so it stays put while this frame draws it.
	const std::vector<FOutlinerRow>& FrameRows = RefreshRows(Session);
	std::optional<FEntity> FocusRequest;
	bool bDeleteRequest = false;

	// Leaves one line below the table for the footer.
	const float TableHeight = ImGui::GetContentRegionAvail().y - ImGui::GetFrameHeightWithSpacing();
	constexpr ImGuiTableFlags TableFlags = ImGuiTableFlags_Resizable | ImGuiTableFlags_RowBg |
	                                       ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_SizingStretchProp |
	                                       ImGuiTableFlags_ScrollY;
	if (ImGui::BeginTable("##rows", 2, TableFlags, ImVec2(0.0f, TableHeight)))
	{
		ImGui::TableSetupColumn("Item Label", ImGuiTableColumnFlags_WidthStretch);
		ImGui::TableSetupColumn("Type", ImGuiTableColumnFlags_WidthFixed, 96.0f);
		ImGui::TableSetupScrollFreeze(0, 1);
		ImGui::TableHeadersRow();
		const ImGuiIO& Io = ImGui::GetIO();
		const float LineHeight = ImGui::GetTextLineHeight();
		// The clipper hands out just the range of rows that is scrolled into view, which keeps
		// long lists cheap. It relies on rows of equal height.
		ImGuiListClipper Clipper;
		Clipper.Begin(static_cast<int>(FrameRows.size()));
		while (Clipper.Step())
		{
			for (int RowIndex = Clipper.DisplayStart; RowIndex < Clipper.DisplayEnd; ++RowIndex)
			{
				const FOutlinerRow& Row = FrameRows[static_cast<std::size_t>(RowIndex)];
				ImGui::TableNextRow();
				ImGui::TableSetColumnIndex(0);
				// The ID comes from the entity and not the row index, so an open context menu
				// stays with its entity when filtering or rebuilding shifts the rows.
				ImGui::PushID(static_cast<int>(Row.Entity.Id));
				const bool bSelected = IsSelected(Session, Row.Entity);
				// Taken before the Selectable moves the cursor; the icon and the label are then
				// placed on top of the row from this point.
				const ImVec2 Corner = ImGui::GetCursorScreenPos();
				if (ImGui::Selectable("##row", bSelected,
				                      ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowItemOverlap))
				{
					ApplyOutlinerClick(Session, FrameRows, static_cast<std::size_t>(RowIndex), Primary, Io.KeyShift,
					                   Io.KeyCtrl || Io.KeySuper);
				}
				if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
				{
					FocusRequest = Row.Entity;
				}
				if (ImGui::BeginPopupContextItem())
				{
					// A right click on an unselected row selects it alone, while one inside a
					// multiple selection keeps the selection. Delete acts on the whole selection,
					// so this decides what it removes.
					if (!IsSelected(Session, Row.Entity))
					{
						Session.Selection.SelectOnly(Row.Entity);
					}
					if (ImGui::MenuItem("Focus"))
					{
						FocusRequest = Row.Entity;
					}
					if (const FModelComponent* Model = FindModel(Session, Row.Entity))
					{
						// Copied out of the component before SetField runs; the menu text and the
						// new value both derive from it.
						const bool bVisible = Model->bVisible;
						if (ImGui::MenuItem(bVisible ? "Hide" : "Show"))
						{
							Session.SetField(Row.Entity, "Model", "Visible", FFieldValue(!bVisible), false);
						}
					}
					if (ImGui::MenuItem("Delete", "Del"))
					{
						bDeleteRequest = true;
					}
					ImGui::EndPopup();
				}
				const std::string_view Type = Row.Type;
				// With a line height of 20 the icon is centred 12 right and 11 down from the
				// corner at size 21, and the label starts 30 from the corner.
				DrawEditorIcon(ImGui::GetWindowDrawList(), IconForEntityType(Type),
				               ImVec2(Corner.x + 0.6f * LineHeight, Corner.y + 0.5f * LineHeight + 1.0f),
				               1.05f * LineHeight, ColorForEntityType(Type));
				ImGui::SameLine();
				ImGui::SetCursorScreenPos(ImVec2(Corner.x + 1.5f * LineHeight, Corner.y));
				const FModelComponent* Model = FindModel(Session, Row.Entity);
				if (Model != nullptr && !Model->bVisible)
				{
					ImGui::TextDisabled("%s (hidden)", Row.Label.c_str());
				}
				else
				{
					ImGui::TextUnformatted(Row.Label.c_str());
				}
				ImGui::TableSetColumnIndex(1);
				ImGui::TextDisabled("%s", Row.Type.c_str());
				ImGui::PopID();
			}
		}
		ImGui::EndTable();
	}

	std::size_t SelectedCount = 0;
	// The selection can still list entities that have died, and those are left out of the count.
	for (const FEntity Entity : Session.Selection.Entities)
	{
		SelectedCount += Session.Registry.IsAlive(Entity) ? 1 : 0;
	}
	const std::string Footer = FormatOutlinerFooter(FrameRows.size(), Session.Registry.GetAliveCount(), SelectedCount);
	ImGui::TextDisabled("%s", Footer.c_str());

	// The table scrolls in a child window, so focus there has to count too. The text input test
	// leaves Delete to the filter box while someone types in it.
	if (!Primary.IsNull() && ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows) && !ImGui::GetIO().WantTextInput &&
	    IsDeleteKeyPressed())
	{
		bDeleteRequest = true;
	}

	// Focus is handled before deletion, while the entity's transform can still be read. An entity
	// without one leaves the camera where it is.
	if (FocusRequest)
	{
		FGizmoTransform Transform;
		if (Session.GetTransform(*FocusRequest, Transform))
		{
			Camera.FocusOn(Transform.Position, 4.0f);
		}
	}
	if (bDeleteRequest)
	{
		Session.DestroySelection();
	}
}
