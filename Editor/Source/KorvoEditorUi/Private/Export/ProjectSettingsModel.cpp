/*
 * Holds a project's settings as two copies: Saved, last read or written, and Draft, which the
 * editing methods change. IsDirty compares the two, Revert copies Saved back, and Save checks the
 * draft before writing it and making it the new Saved. Load has to succeed first: until then the
 * listings are empty and saving is refused. Problems and listings are worked out from the disk on
 * each call, so they follow changes made in the Content folder.
 */
#include "KorvoEditorUi/Export/ProjectSettingsModel.h"

#include "ExportFindings.h"

#include "KorvoUI/UiFile.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace
{
namespace fs = std::filesystem;

// Must cover the same fields as HaveSameEditedFields. A field compared but not copied would be
// lost on saving, and one copied but not compared would never make the draft dirty.
void CopyEditedFields(const FProject& From, FProject& To)
{
	To.Name = From.Name;
	To.DefaultScene = From.DefaultScene;
	To.StartScreens = From.StartScreens;
	To.Include = From.Include;
	To.Game = From.Game;
}

// Walks Root at every depth without following links to folders; Visit returns false to not
// descend into a folder. An error ends the walk with what was found.
template <typename TVisit> void WalkFolder(const fs::path& Root, TVisit&& Visit)
{
	std::error_code Error;
	fs::recursive_directory_iterator Walk(Root, Error);
	const fs::recursive_directory_iterator End;
	while (!Error && Walk != End)
	{
		// The refusal has to be noted before increment, which is the step that would enter the
		// folder. For a plain file it changes nothing.
		if (!Visit(*Walk))
		{
			Walk.disable_recursion_pending();
		}
		Walk.increment(Error);
	}
}

// An entry whose type cannot be read counts as not a file, so the listings leave it out.
bool IsRegularEntry(const fs::directory_entry& Entry)
{
	std::error_code Error;
	return Entry.is_regular_file(Error);
}
} // namespace

bool HaveSameEditedFields(const FProject& Left, const FProject& Right)
{
	return Left.Name == Right.Name && Left.DefaultScene == Right.DefaultScene &&
	       Left.StartScreens == Right.StartScreens && Left.Include == Right.Include && Left.Game == Right.Game;
}

// On failure the project counts as closed, although Saved and Draft keep their old values;
// bHasProject is what the other methods go by.
FStatus FProjectSettingsModel::Load(const fs::path& ProjectPath)
{
	TResult<FProject> Loaded = LoadProject(ProjectPath);
	if (!Loaded)
	{
		bHasProject = false;
		return FStatus::Failure(Loaded.Error);
	}
	Saved = std::move(Loaded.Value);
	Draft = Saved;
	bHasProject = true;
	ReloadError.clear();
	return FStatus::Success();
}

void FProjectSettingsModel::Revert()
{
	Draft = Saved;
}

// Returns true only when new contents were taken over. Unsaved edits are never overwritten, and a
// failed read leaves its reason in ReloadError until a later load or reload succeeds.
bool FProjectSettingsModel::ReloadIfClean()
{
	if (!bHasProject || IsDirty() || Saved.Directory.empty())
	{
		return false;
	}
	// The file may be unreadable only for a moment while another program rewrites it: keep
	// what is open rather than dropping the project.
	TResult<FProject> Loaded = LoadProject(Saved.Directory);
	if (!Loaded)
	{
		ReloadError =
		    "The project file could not be read again, so the settings shown are from before: " + Loaded.Error;
		return false;
	}
	Saved = std::move(Loaded.Value);
	Draft = Saved;
	ReloadError.clear();
	return true;
}

bool FProjectSettingsModel::IsDirty() const
{
	return bHasProject && !HaveSameEditedFields(Draft, Saved);
}

// Refuses an empty name, a duplicate or a full list and leaves the draft unchanged. Whether such a
// screen exists is left to GetProblems, which only warns about it.
bool FProjectSettingsModel::AddStartScreen(const std::string& Name)
{
	std::vector<std::string>& Screens = Draft.StartScreens;
	if (Name.empty() || Screens.size() >= MaxStartScreens ||
	    std::find(Screens.begin(), Screens.end(), Name) != Screens.end())
	{
		return false;
	}
	Screens.push_back(Name);
	return true;
}

bool FProjectSettingsModel::RemoveStartScreen(std::size_t Index)
{
	if (Index >= Draft.StartScreens.size())
	{
		return false;
	}
	Draft.StartScreens.erase(Draft.StartScreens.begin() + static_cast<std::ptrdiff_t>(Index));
	return true;
}

// Swaps the entry with the one Delta places away; with a Delta of 1 or -1 this moves it by one
// step, while a larger one also displaces the other entry.
bool FProjectSettingsModel::MoveStartScreen(std::size_t Index, int Delta)
{
	const std::size_t Count = Draft.StartScreens.size();
	// Signed arithmetic lets a move above the top show as negative: index 0 with Delta -1 gives -1
	// and is refused, where an unsigned value would wrap round.
	const long long Target = static_cast<long long>(Index) + Delta;
	if (Index >= Count || Target < 0 || static_cast<std::size_t>(Target) >= Count)
	{
		return false;
	}
	std::swap(Draft.StartScreens[Index], Draft.StartScreens[static_cast<std::size_t>(Target)]);
	return true;
}

// The path only has to be well formed and new to the list; it need not exist yet, and GetProblems
// warns while it does not.
bool FProjectSettingsModel::AddInclude(const std::string& Path)
{
	std::vector<std::string>& Include = Draft.Include;
	if (!IsSafeContentPath(Path) || Include.size() >= MaxIncludes ||
	    std::find(Include.begin(), Include.end(), Path) != Include.end())
	{
		return false;
	}
	Include.push_back(Path);
	return true;
}

bool FProjectSettingsModel::RemoveInclude(std::size_t Index)
{
	if (Index >= Draft.Include.size())
	{
		return false;
	}
	Draft.Include.erase(Draft.Include.begin() + static_cast<std::ptrdiff_t>(Index));
	return true;
}

FStatus FProjectSettingsModel::Save()
{
	if (!bHasProject)
	{
		return FStatus::Failure("No project is open.");
	}
	if (HasErrors())
	{
		return FStatus::Failure("Fix the errors first; nothing was saved.");
	}
	TResult<FProject> OnDisk = LoadProject(Saved.Directory);
	// Starts from the file as it is now, so fields not edited here keep changes made by other
	// programs. If it cannot be read, the last known copy serves as the base.
	FProject Base = OnDisk ? std::move(OnDisk.Value) : Saved;
	CopyEditedFields(Draft, Base);
	// A failed write returns before Saved changes, so the draft stays dirty and saving can be
	// tried again.
	if (FStatus Written = SaveProject(Base); !Written)
	{
		return Written;
	}
	Saved = std::move(Base);
	Draft = Saved;
	return FStatus::Success();
}

// Entries flagged true are errors and block Save; the others are warnings.
std::vector<FProjectSettingsProblem> FProjectSettingsModel::GetProblems() const
{
	std::vector<FProjectSettingsProblem> Problems;
	if (!bHasProject)
	{
		return Problems;
	}
	// The checks below build paths from the draft's fields, so they run only once the draft itself
	// is valid.
	if (FStatus Valid = ValidateProject(Draft); !Valid)
	{
		Problems.push_back({true, Valid.Error});
		return Problems;
	}
	const fs::path Content = Saved.Directory / ProjectContentFolderName;
	std::error_code Error;
	if (!Draft.DefaultScene.empty() && !fs::is_regular_file(Content / Draft.DefaultScene, Error))
	{
		Problems.push_back({true, "The default scene '" + Draft.DefaultScene + "' is not in the Content folder."});
	}
	for (const std::string& Path : Draft.Include)
	{
		std::error_code StatusError;
		// Any existing entry will do, since an include may name a folder as well as a file.
		if (!fs::exists(fs::status(Content / Path, StatusError)))
		{
			Problems.push_back({false, "The extra file '" + Path + "' is not in the Content folder."});
		}
	}
	const std::vector<std::string> Screens = ListScreens();
	std::set<std::string> Seen;
	for (const std::string& Name : Draft.StartScreens)
	{
		// The first occurrence is checked against the screens and each repeat is reported as an
		// error, so a name listed three times gives two errors.
		if (!Seen.insert(Name).second)
		{
			Problems.push_back({true, "The start screen '" + Name + "' is in the list twice."});
		}
		else if (!std::binary_search(Screens.begin(), Screens.end(), Name))
		{
			Problems.push_back(
			    {false, "The start screen '" + Name +
			                "' is not a screen of this project (Content/UI); the game will not show it."});
		}
	}
	return Problems;
}

bool FProjectSettingsModel::HasErrors() const
{
	const std::vector<FProjectSettingsProblem> Problems = GetProblems();
	return std::any_of(Problems.begin(), Problems.end(),
	                   [](const FProjectSettingsProblem& Problem) { return Problem.bError; });
}

std::vector<std::string> FProjectSettingsModel::ListScenes() const
{
	std::vector<std::string> Scenes;
	if (!bHasProject)
	{
		return Scenes;
	}
	const fs::path Content = Saved.Directory / ProjectContentFolderName;
	WalkFolder(Content,
	           [&](const fs::directory_entry& Entry)
	           {
		           if (Entry.path().extension() == ".kmap" && IsRegularEntry(Entry))
		           {
			           Scenes.push_back(Entry.path().lexically_relative(Content).generic_string());
		           }
		           return true;
	           });
	// Directory order is unspecified, so sorting keeps the list stable between calls.
	std::sort(Scenes.begin(), Scenes.end());
	return Scenes;
}

// Lists the names written inside the screen documents, not their file names. Files that do not
// parse are left out, and two documents with the same name give one entry.
std::vector<std::string> FProjectSettingsModel::ListScreens() const
{
	std::set<std::string> Names;
	if (!bHasProject)
	{
		return {};
	}
	WalkFolder(Saved.Directory / ProjectContentFolderName / "UI",
	           [&](const fs::directory_entry& Entry)
	           {
		           if (Entry.path().extension() == ".kui" && IsRegularEntry(Entry))
		           {
			           if (const TResult<FUiDocument> Document = ParseUiDocument(ReadText(Entry.path())))
			           {
				           Names.insert(Document.Value.Name);
			           }
		           }
		           return true;
	           });
	return std::vector<std::string>(Names.begin(), Names.end());
}

std::vector<std::string> FProjectSettingsModel::ListContentEntries() const
{
	std::vector<std::string> Entries;
	if (!bHasProject)
	{
		return Entries;
	}
	const fs::path Content = Saved.Directory / ProjectContentFolderName;
	WalkFolder(Content,
	           [&](const fs::directory_entry& Entry)
	           {
		           const fs::path Relative = Entry.path().lexically_relative(Content);
		           // Returning false for a hidden folder leaves out its contents as well.
		           if (Relative.filename().string().rfind('.', 0) == 0)
		           {
			           return false;
		           }
		           Entries.push_back(Relative.generic_string());
		           // Lists two levels: "Models" has one part and is entered, while "Models/Trees"
		           // has two and is listed but not entered.
		           return std::distance(Relative.begin(), Relative.end()) < 2;
	           });
	std::sort(Entries.begin(), Entries.end());
	return Entries;
}
