/*
 * Runs the viewport's right-click menu and the matching keyboard shortcuts. Open stores the entity
 * and world position, and Draw, called each frame, shows entity actions while that entity is alive
 * and paste and creation menus otherwise. Edits go through RunReported, so a failure ends up in
 * the session log. Actions that belong elsewhere are only signalled, through member flags or the
 * return value of Draw.
 */
#include "KorvoEditorUi/Viewport/ViewportContextMenu.h"

#include "KorvoCore/Components.h"
#include "KorvoEditorUi/Session/CreatePalette.h"
#include "KorvoEditorUi/Session/EditorClipboard.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/PaletteSpawn.h"
#include "KorvoEditorUi/Shell/EditorIcons.h"
#include "KorvoEditorUi/Shell/ImguiCompat.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// ImGui matches popups by this id within the current ID stack, so Open and Draw must run at the
// same stack level.
constexpr const char* MenuId = "##viewportmenu";
constexpr const char* RenameId = "Rename##viewport";
const glm::vec3 DuplicateOffset(1.0f, 0.0f, 1.0f);

// Drops the value and keeps the error, so results of different types fit the one callback type
// RunReported takes.
template <typename T> FStatus ToStatus(const TResult<T>& Result)
{
	return Result ? FStatus::Success() : FStatus::Failure(Result.Error);
}

bool IsLive(const FEditorSession& Session, FEntity Entity)
{
	return !Entity.IsNull() && Session.Registry.IsAlive(Entity);
}

// Decides whether a menu action covers the whole selection. With A and B selected and the menu
// opened on C this is false, so Delete removes C alone.
bool IsMulti(const FEditorSession& Session, FEntity Entity)
{
	const std::vector<FEntity> Live = Session.Selection.GetAll(Session.Registry);
	return Live.size() > 1 && std::find(Live.begin(), Live.end(), Entity) != Live.end();
}

void Paste(FEditorSession& Session, FEditorClipboard& Clipboard, const glm::vec3& Position)
{
	(void)RunReported(Session, "paste", [&]() { return ToStatus(Clipboard.PasteAll(Session, Position)); });
}

void DrawPaletteMenus(FEditorSession& Session, const glm::vec3& Position)
{
	for (const std::string& Category : GetPaletteCategories())
	{
		if (!ImGui::BeginMenu(Category.c_str()))
		{
			// EndMenu may be called only after BeginMenu returned true, so a closed category has
			// to skip it.
			continue;
		}
		for (const FPaletteItem& Item : FilterPaletteItems(Category, ""))
		{
			if (ImGui::MenuItem(Item.Label.c_str()))
			{
				(void)RunReported(Session, "add " + Item.Label,
				                  [&]() { return ToStatus(SpawnPaletteItem(Session, Item.Id, Position)); });
			}
		}
		ImGui::EndMenu();
	}
}
} // namespace

// Runs an edit and makes sure a failure is logged once as an error. A "rename" that fails with
// "name taken" reads "Cannot rename: name taken". The status is returned unchanged for callers
// that need it.
FStatus RunReported(FEditorSession& Session, std::string_view Action, const std::function<FStatus()>& Edit)
{
	const std::uint64_t LinesBefore = Session.Log.TotalCount;
	FStatus Status = Edit();
	if (Status)
	{
		return Status;
	}
	std::string Line = "Cannot " + std::string(Action) + ": " + Status.Error;
	// A higher count means the edit logged something itself. If its last line is this very error,
	// that line is upgraded in place instead of being logged twice.
	if (Session.Log.TotalCount > LinesBefore && !Session.Log.Lines.empty() &&
	    Session.Log.Lines.back().Text == Status.Error)
	{
		Session.Log.Lines.back().Level = EEditorLogLevel::Error;
		Session.Log.Lines.back().Text = std::move(Line);
	}
	else
	{
		Session.Log.Add(EEditorLogLevel::Error, std::move(Line));
	}
	return Status;
}

// Shortens UTF-8 text to at most MaxBytes without splitting a character. The bytes 61 C3 A9 cut at
// 2 would split the second character, so the cut moves back to 1 and leaves "a".
std::string CutAtCodePoint(std::string_view Text, std::size_t MaxBytes)
{
	if (Text.size() <= MaxBytes)
	{
		return std::string(Text);
	}
	// Text is longer than MaxBytes here, so reading the byte at Cut stays in range.
	std::size_t Cut = MaxBytes;
	// Step back over continuation bytes so the cut falls before the sequence's lead byte.
	while (Cut > 0 && (static_cast<unsigned char>(Text[Cut]) & 0xC0) == 0x80)
	{
		--Cut;
	}
	return std::string(Text.substr(0, Cut));
}

void FViewportContextMenu::Open(FEntity InEntity, const glm::vec3& InPosition)
{
	// A null or dead entity is allowed and gives the menu for empty space.
	Entity = InEntity;
	Position = InPosition;
	ImGui::OpenPopup(MenuId);
}

bool FViewportContextMenu::Draw(FEditorSession& Session, FEditorClipboard& Clipboard)
{
	// Becomes true only in the frame Focus is clicked; the caller is the one to move the camera.
	bool bFocus = false;
	if (ImGui::BeginPopup(MenuId))
	{
		const bool bPlaying = Session.bPlaying;
		if (ImGui::MenuItem("Play from here", nullptr, false, !bPlaying))
		{
			// Draw only raises this flag. It neither starts play nor clears the request, and the
			// same holds for the collider, collision and terrain flags below.
			bPlayFromHere = true;
		}
		ImGui::Separator();
		// Checked again each frame, because the entity can be destroyed while the menu is open.
		if (IsLive(Session, Entity))
		{
			ImGui::TextDisabled("%s", Session.GetEntityLabel(Entity).c_str());
			ImGui::Separator();
			if (ImGui::MenuItem("Focus", "F"))
			{
				Session.Selection.SelectOnly(Entity);
				bFocus = true;
			}
			// Focus sits above this line because it changes no scene data and stays usable during
			// play.
			ImGui::BeginDisabled(bPlaying);
			if (ImGui::MenuItem("Collider..."))
			{
				Session.Selection.SelectOnly(Entity);
				bOpenCollider = true;
			}
			// The component test comes first, so the item is not drawn at all for entities without
			// a model.
			if (Session.Registry.Has<FModelComponent>(Entity) && ImGui::MenuItem("Edit Collision..."))
			{
				Session.Selection.SelectOnly(Entity);
				bEditCollision = true;
			}
			if (Session.Registry.Has<FTerrainComponent>(Entity) && ImGui::MenuItem("Sculpt Terrain"))
			{
				Session.Selection.SelectOnly(Entity);
				bSculptTerrain = true;
			}
			if (ImGui::MenuItem("Rename..."))
			{
				// One byte is held back for the terminator that InputText needs; the fill below
				// supplies it.
				const std::string Label = CutAtCodePoint(Session.GetEntityLabel(Entity), RenameBuffer.size() - 1);
				RenameBuffer.fill('\0');
				std::memcpy(RenameBuffer.data(), Label.data(), Label.size());
				// The popup is opened after EndPopup, since opening it here would tie its id to
				// the menu's own ID stack.
				bRenameRequested = true;
			}
			// Read once before the actions, so duplicate, copy and delete agree on their scope.
			const bool bMulti = IsMulti(Session, Entity);
			if (ImGui::MenuItem("Duplicate", "Ctrl+D"))
			{
				(void)RunReported(Session, "duplicate",
				                  [&]()
				                  {
					                  return bMulti ? ToStatus(DuplicateSelection(Session, DuplicateOffset))
					                                : ToStatus(DuplicateEntity(Session, Entity, DuplicateOffset));
				                  });
			}
			if (ImGui::MenuItem("Copy", "Ctrl+C"))
			{
				(void)RunReported(
				    Session, "copy",
				    [&]() { return bMulti ? Clipboard.CopySelection(Session) : Clipboard.Copy(Session, Entity); });
			}
			if (ImGui::MenuItem("Paste here", "Ctrl+V", false, !Clipboard.Snapshots.empty()))
			{
				Paste(Session, Clipboard, Position);
			}
			if (ImGui::BeginMenu("Add Component"))
			{
				const std::vector<std::string> Addable = Session.GetAddableComponents(Entity);
				if (Addable.empty())
				{
					ImGui::TextDisabled("Every component is already added");
				}
				for (const std::string& Name : Addable)
				{
					if (ImGui::MenuItem(Name.c_str()))
					{
						(void)RunReported(Session, "add " + Name, [&]() { return Session.AddComponent(Entity, Name); });
					}
				}
				ImGui::EndMenu();
			}
			ImGui::Separator();
			if (ImGui::MenuItem("Delete", "Del"))
			{
				(void)RunReported(Session, "delete",
				                  [&]()
				                  { return bMulti ? Session.DestroySelection() : Session.DestroyEntity(Entity); });
			}
			ImGui::EndDisabled();
		}
		else
		{
			ImGui::BeginDisabled(bPlaying);
			if (ImGui::MenuItem("Paste here", "Ctrl+V", false, !Clipboard.Snapshots.empty()))
			{
				Paste(Session, Clipboard, Position);
			}
			ImGui::Separator();
			DrawPaletteMenus(Session, Position);
			ImGui::EndDisabled();
			if (bPlaying)
			{
				ImGui::TextDisabled("Stop playing to change the scene");
			}
		}
		ImGui::EndPopup();
	}
	if (bRenameRequested)
	{
		// Cleared at once so that OpenPopup runs for one frame per request.
		bRenameRequested = false;
		ImGui::OpenPopup(RenameId);
	}
	if (ImGui::BeginPopup(RenameId))
	{
		if (!IsLive(Session, Entity))
		{
			// The popup closes if its entity has died, but the rest is still submitted this frame
			// because EndPopup must be reached.
			ImGui::CloseCurrentPopup();
		}
		ImGui::TextDisabled("New name");
		// Focus is requested only in the first frame; repeating it would keep pulling the keyboard
		// back to the field.
		if (ImGui::IsWindowAppearing())
		{
			ImGui::SetKeyboardFocusHere();
		}
		ImGui::SetNextItemWidth(220.0f);
		if (ImGui::InputText("##newname", RenameBuffer.data(), RenameBuffer.size(),
		                     ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll))
		{
			const std::string Name = CutAtCodePoint(RenameBuffer.data(), RenameBuffer.size() - 1);
			// Enter with an empty field closes the popup and leaves the name as it was.
			if (IsLive(Session, Entity) && !Name.empty())
			{
				(void)RunReported(Session, "rename",
				                  [&]() { return Session.SetField(Entity, "Name", "Name", FFieldValue(Name), false); });
			}
			ImGui::CloseCurrentPopup();
		}
		ImGui::EndPopup();
	}
	return bFocus;
}

void FViewportContextMenu::HandleShortcuts(FEditorSession& Session, FEditorClipboard& Clipboard, bool bEnabled,
                                           const glm::vec3& PastePosition)
{
	// While a text field has the keyboard, Delete and the letter keys belong to it and must not
	// edit the scene.
	if (!bEnabled || ImGui::GetIO().WantTextInput || Session.bPlaying)
	{
		return;
	}
	const bool bCommand = ImguiCompat::IsShortcutModifierDown();
	const bool bSelected = !Session.Selection.GetPrimary(Session.Registry).IsNull();
	// With a selection and the modifier held, D and C are tried first and V falls through to the
	// paste below. A selection without the modifier allows only Delete, and no selection leaves
	// only paste.
	if (bSelected && bCommand)
	{
		if (ImguiCompat::IsLetterPressed('D'))
		{
			(void)RunReported(Session, "duplicate",
			                  [&]() { return ToStatus(DuplicateSelection(Session, DuplicateOffset)); });
			// Returning here keeps one frame from running two shortcuts.
			return;
		}
		if (ImguiCompat::IsLetterPressed('C'))
		{
			(void)RunReported(Session, "copy", [&]() { return Clipboard.CopySelection(Session); });
			return;
		}
	}
	else if (bSelected)
	{
		if (IsDeleteKeyPressed())
		{
			(void)RunReported(Session, "delete", [&]() { return Session.DestroySelection(); });
		}
		return;
	}
	else if (!bCommand)
	{
		return;
	}
	if (!Clipboard.Snapshots.empty() && ImguiCompat::IsLetterPressed('V'))
	{
		// Uses the position passed in by the caller, not the one stored by Open, which belongs to
		// the last right click.
		Paste(Session, Clipboard, PastePosition);
	}
}
