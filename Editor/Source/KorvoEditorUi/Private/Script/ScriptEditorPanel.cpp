/*
 * Runs the Script Editor window, which holds one tab for each open script and keeps the tabs in
 * step with the files in the Content folder. Open and OpenUiHandler add or choose tabs, Save and
 * Reload move text between tab and file, and the path functions follow renamed content. Draw looks
 * at the disk at intervals, draws the tabs, and only then acts on close requests and prompts,
 * since these can remove tabs. SavedText and DiskStamp tie a tab to its file: the text last read
 * or written, and the stamp of the file state already dealt with. Code that replaces a tab's text
 * takes the keyboard from the text box first and checks the syntax afterwards.
 */
#include "KorvoEditorUi/Script/ScriptEditorPanel.h"

#include "KorvoCore/FileRead.h"
#include "KorvoEditorUi/Content/ContentNames.h"
#include "KorvoEditorUi/Content/ContentReferences.h"
#include "KorvoEditorUi/Script/ScriptFile.h"
#include "KorvoEditorUi/Script/UiScriptStub.h"
#include "KorvoEditorUi/Session/ContentPathChange.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Shell/HeldFile.h"
#include "KorvoGame/GameManifest.h"

#include <algorithm>
#include <system_error>

namespace
{
// In seconds, as ImGui::GetTime counts.
constexpr double DiskCheckInterval = 0.5;

std::string FileNameOf(std::string_view Path)
{
	const std::size_t Slash = Path.rfind('/');
	return std::string(Slash == std::string_view::npos ? Path : Path.substr(Slash + 1));
}

// Length of the UTF-8 sequence starting at Offset that the 16-bit text box keeps unchanged,
// or 0 when it would rewrite it (bad lead or trail bytes, overlong forms, surrogates and
// characters above U+FFFF).
std::size_t KeepableSequenceLength(std::string_view Text, std::size_t Offset)
{
	const auto Byte = [&](std::size_t Index)
	{
		return static_cast<unsigned char>(Text[Index]);
	};
	const unsigned char Lead = Byte(Offset);
	if (Lead < 0x80)
	{
		return 1;
	}
	// The bounds test makes a sequence cut off by the end of the text count as bad instead of
	// reading past it.
	const auto IsTrail = [&](std::size_t Index)
	{
		return Index < Text.size() && (Byte(Index) & 0xC0) == 0x80;
	};
	// Starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms of ASCII characters.
	if (Lead >= 0xC2 && Lead <= 0xDF)
	{
		return IsTrail(Offset + 1) ? 2 : 0;
	}
	if (Lead >= 0xE0 && Lead <= 0xEF && IsTrail(Offset + 1) && IsTrail(Offset + 2))
	{
		const unsigned Second = Byte(Offset + 1);
		// After 0xE0 a second byte below 0xA0 encodes a value that fits in two bytes: E0 9F BF
		// would be U+07FF.
		const bool bOverlong = Lead == 0xE0 && Second < 0xA0;
		// ED A0 80 would be U+D800, the first surrogate.
		const bool bSurrogate = Lead == 0xED && Second >= 0xA0;
		return bOverlong || bSurrogate ? 0 : 3;
	}
	return 0;
}
} // namespace

// Returns the reason for the first place the text box would change, or an empty string when the
// text can be edited. Callers keep the result as ReadOnlyReason, so empty means editable.
std::string FindUneditableText(std::string_view Text)
{
	std::uint32_t Line = 1;
	for (std::size_t Offset = 0; Offset < Text.size();)
	{
		const std::size_t Length = KeepableSequenceLength(Text, Offset);
		if (Length == 0)
		{
			const unsigned char Lead = static_cast<unsigned char>(Text[Offset]);
			const auto IsTrail = [&](std::size_t Index)
			{
				return Index < Text.size() && (static_cast<unsigned char>(Text[Index]) & 0xC0) == 0x80;
			};
			// Only chooses the wording: a four-byte form is reported as a character the editor
			// cannot keep, other bytes as invalid UTF-8.
			const bool bAstral =
			    Lead >= 0xF0 && Lead <= 0xF4 && IsTrail(Offset + 1) && IsTrail(Offset + 2) && IsTrail(Offset + 3);
			return "Shown read-only: line " + std::to_string(Line) +
			       (bAstral ? " holds a character beyond U+FFFF, which this editor cannot keep."
			                : " holds bytes that are not valid UTF-8, which this editor would change.");
		}
		// Looking at the first byte of each sequence is enough, as trail bytes are 0x80 or above
		// and cannot be a line feed.
		Line += Text[Offset] == '\n' ? 1 : 0;
		Offset += Length;
	}
	return {};
}

FScriptEditorPanel::FScriptEditorPanel(std::filesystem::path InContentDirectory)
    : ContentDirectory(std::move(InContentDirectory))
{
}

std::filesystem::path FScriptEditorPanel::FullPath(const FOpenScript& Script) const
{
	return ContentDirectory / Script.Path;
}

// Makes Text and SavedText equal and starts a fresh history, so undo cannot go back to text from
// before the load. The stamp and the disk flags are left to the caller.
void FScriptEditorPanel::SetLoadedText(FOpenScript& Script, std::string Text) const
{
	ReleaseTextInput(Script);
	Script.ReadOnlyReason = FindUneditableText(Text);
	Script.Text = Text;
	ResetScriptHistory(Script.History, Text);
	Script.SavedText = std::move(Text);
}

void FScriptEditorPanel::Open(const std::string& Path, FEditorSession& Session)
{
	for (FOpenScript& Script : OpenScripts)
	{
		// A path that is already open is only brought to the front; its text is not read again, so
		// unsaved edits stay.
		if (Script.Path == Path)
		{
			Script.bSelectRequest = true;
			return;
		}
	}
	// Paths come from drags and the control endpoint too: only files inside Content are opened.
	if (!IsSafeContentPath(Path))
	{
		Session.Log.Add(EEditorLogLevel::Error, "'" + Path + "' is not a path inside the Content folder");
		return;
	}
	FOpenScript Script;
	Script.Path = Path;
	TResult<FScriptFileRead> Read = ReadScriptFileWithStamp(FullPath(Script), AfterScriptRead);
	if (!Read)
	{
		Session.Log.Add(EEditorLogLevel::Error, Read.Error);
		return;
	}
	SetLoadedText(Script, std::move(Read.Value.Text));
	Script.DiskStamp = Read.Value.Stamp;
	Script.bSelectRequest = true;
	// The tab joins the list only after the read has succeeded and the text has been checked, so a
	// failed open leaves no tab behind.
	Check(Script);
	OpenScripts.push_back(std::move(Script));
}

// Returns true once the file is written, even if the script has a syntax error; the error is
// logged and only keeps the script from being reloaded into play. On false the text and SavedText
// are as before.
bool FScriptEditorPanel::Save(FOpenScript& Script, FEditorSession& Session)
{
	const std::filesystem::path Path = FullPath(Script);
	const TResult<std::string> Bytes = MakeScriptFileBytes(Script.Text);
	if (!Bytes)
	{
		Session.Log.Add(EEditorLogLevel::Error, Bytes.Error);
		return false;
	}
	// The file is the tab's own while it reads as the text the tab last read or wrote; anything
	// else there is another program's, which the save keeps unless the user chose otherwise.
	FHeldFile Held{Script.SavedText, !Script.bNewFile, FFileStamp{}};
	if (const FFileReadResult Raw = ReadFileWithinLimit(Path, MaxScriptBytes); Raw)
	{
		Held.bOnDisk = true;
		// The raw bytes may differ from SavedText and still normalise to it. The file then counts
		// as the tab's own, and Held takes the bytes as they really are on disk.
		if (NormaliseScriptText(Raw.Bytes) == Script.SavedText)
		{
			Held.Bytes = Raw.Bytes;
		}
	}
	const FHeldFileSave Saved =
	    SaveHeldFile({Path, "Content/" + Script.Path, Bytes.Value, Script.bReplaceChange, BeforeReplace}, Held);
	if (Saved.Outcome != EHeldFileSave::Saved)
	{
		const bool bChanged = Saved.Outcome == EHeldFileSave::Changed;
		// A save that failed for another reason does not clear a change found earlier, but only a
		// change raises the question.
		Script.bChangedOnDisk = Script.bChangedOnDisk || bChanged;
		Script.bAskReplace = bChanged;
		// The question is asked in the tab, so the tab comes to the front.
		Script.bSelectRequest = Script.bSelectRequest || bChanged;
		Session.Log.Add(bChanged ? EEditorLogLevel::Warning : EEditorLogLevel::Error, Saved.Message);
		return false;
	}
	// The tab takes the line feed only after the file is written, so a refused save does not alter
	// the text. An empty script stays empty.
	if (!Script.Text.empty() && Script.Text.back() != '\n')
	{
		// Taking the keyboard from the box to hand it the new text would drop what is typed
		// before it has the keyboard again.
		if (HasTextInput(Script))
		{
			Script.bLineFeedForTextBox = true;
		}
		else
		{
			ReleaseTextInput(Script);
		}
		// The line feed a save adds is part of the text the last step made, not a step of its own.
		const bool bWasCurrent = Script.History.Current.Text == Script.Text;
		Script.Text.push_back('\n');
		// Compared before the feed was added, as the two texts would differ afterwards. If the
		// history lags behind the text, it is left alone.
		if (bWasCurrent)
		{
			Script.History.Current.Text = Script.Text;
		}
	}
	// Set after the line feed is added, so that the tab does not count that feed as an unsaved
	// change.
	Script.SavedText = Script.Text;
	Script.bChangedOnDisk = false;
	Script.bReplaceChange = false;
	Script.bMissingOnDisk = false;
	// Another program may write between the rename and a look at the file: the stamp counts only
	// when the file still holds what was written, else the next disk check takes the file's text.
	const TResult<FScriptFileRead> OnDisk = ReadScriptFileWithStamp(Path, AfterScriptRead);
	// An empty stamp matches no real one, so CheckDisk will read the file instead of stopping at
	// the stamp comparison.
	Script.DiskStamp = OnDisk && OnDisk.Value.Text == Script.Text ? OnDisk.Value.Stamp : FFileStamp{};
	Check(Script);
	Script.bNewFile = false;
	Session.Log.Add(EEditorLogLevel::Info, Saved.Message);
	if (Script.Diagnostic)
	{
		Session.Log.Add(EEditorLogLevel::Warning, FileNameOf(Script.Path) + ":" +
		                                              std::to_string(Script.Diagnostic->Line) + ": " +
		                                              Script.Diagnostic->Message);
		return true;
	}
	const std::string Module = GetScriptName(Script.Path);
	if (!Module.empty())
	{
		Session.ReloadPlayScript(Module, Script.Text);
	}
	return true;
}

bool FScriptEditorPanel::SaveAll(FEditorSession& Session)
{
	bool bAllSaved = true;
	for (FOpenScript& Script : OpenScripts)
	{
		// Goes on after a failed save, so one refused file does not hold back the others.
		if (Script.HasUnsavedChanges() && !Save(Script, Session))
		{
			bAllSaved = false;
		}
	}
	return bAllSaved;
}

bool FScriptEditorPanel::Reload(FOpenScript& Script)
{
	TResult<FScriptFileRead> Read = ReadScriptFileWithStamp(FullPath(Script), AfterScriptRead);
	// The read comes before any change to the tab: if it fails, text, history and flags stay as
	// they were.
	if (!Read)
	{
		return false;
	}
	SetLoadedText(Script, std::move(Read.Value.Text));
	Script.DiskStamp = Read.Value.Stamp;
	Script.ScrolledCaret = ScriptNoOffset;
	Script.bChangedOnDisk = false;
	Script.bReplaceChange = false;
	Script.bAskReplace = false;
	Script.bMissingOnDisk = false;
	Check(Script);
	return true;
}

// Compares a tab with its file. A missing file is only marked here, and Draw decides whether the
// tab closes. Changed text is loaded at once if the tab has no unsaved edits; otherwise the tab
// keeps its text and is marked as changed on disk.
void FScriptEditorPanel::CheckDisk(FOpenScript& Script)
{
	const std::filesystem::path Path = FullPath(Script);
	std::error_code Error;
	if (!std::filesystem::is_regular_file(Path, Error))
	{
		// A tab started by OpenUiHandler has no file until its first save, so the absence of one
		// is not a loss.
		Script.bMissingOnDisk = !Script.bNewFile;
		// Save writes a deleted file again unasked: no question about an earlier change stands.
		Script.bChangedOnDisk = Script.bChangedOnDisk && !Script.bMissingOnDisk;
		return;
	}
	Script.bMissingOnDisk = false;
	const FFileStamp Stamp = ReadFileStamp(Path);
	// An unchanged stamp spares reading the file at each check; an empty one gives nothing to
	// compare.
	if (Stamp == FFileStamp{} || Stamp == Script.DiskStamp)
	{
		return;
	}
	// Judged by what the file holds: a touch, or the same text written again, is no change.
	const TResult<FScriptFileRead> Read = ReadScriptFileWithStamp(Path, AfterScriptRead);
	// DiskStamp is left alone, so the next check tries the read again.
	if (!Read)
	{
		return;
	}
	if (Read.Value.Text == Script.SavedText)
	{
		// Taking the new stamp keeps the same file from being read again at every check.
		Script.DiskStamp = Read.Value.Stamp;
		Script.bChangedOnDisk = false;
		return;
	}
	if (Script.HasUnsavedChanges())
	{
		// A new change is asked about anew, whatever the user chose about an earlier one.
		Script.bChangedOnDisk = true;
		Script.bReplaceChange = false;
		// Marks this change as seen. Without it each check would find the change again and clear
		// bReplaceChange, undoing the user's choice.
		Script.DiskStamp = Read.Value.Stamp;
		return;
	}
	Reload(Script);
}

void FScriptEditorPanel::FollowPathChange(std::string_view OldPath, std::string_view NewPath)
{
	for (FOpenScript& Script : OpenScripts)
	{
		// The tab's ImGui id is made from its path, so the renamed tab is chosen again.
		if (FollowContentPath(Script.Path, OldPath, NewPath))
		{
			Script.bSelectRequest = true;
			Script.bMissingOnDisk = false;
		}
		// With an empty NewPath there is nothing to point references to, so the script texts are
		// left alone.
		if (!NewPath.empty())
		{
			FollowReferences(Script, OldPath, NewPath);
		}
	}
	// The prompts find their tab by path. With the old path they would find none and close.
	FollowContentPath(PendingClosePath, OldPath, NewPath);
	FollowContentPath(PendingRevertPath, OldPath, NewPath);
}

// Rewrites the text, every undo and redo step and SavedText in the same way. Undo then does not
// bring back the old path, and the rename does not by itself appear as an unsaved edit.
void FScriptEditorPanel::FollowReferences(FOpenScript& Script, std::string_view OldPath,
                                          std::string_view NewPath) const
{
	const auto Rewrite = [&](std::string_view Text)
	{
		return RewriteScriptReferences(ContentDirectory, Text, OldPath, NewPath);
	};
	// An offset stays after the same characters: those before it, rewritten.
	const auto MapOffset = [&](std::string_view Before, std::uint64_t Offset, std::string_view After)
	{
		// The value for "no offset" is a marker and not a position, so it passes through
		// unchanged.
		if (Offset == ScriptNoOffset)
		{
			return Offset;
		}
		const std::size_t Kept = static_cast<std::size_t>(std::min<std::uint64_t>(Offset, Before.size()));
		// If a reference before the caret grows by three bytes, offset 20 becomes 23. The limit is
		// needed because a reference cut by the offset may be rewritten differently from the whole
		// one.
		return std::min<std::uint64_t>(Rewrite(Before.substr(0, Kept)).size(), After.size());
	};
	const auto FollowState = [&](FScriptTextState& State)
	{
		std::string Text = Rewrite(State.Text);
		if (Text == State.Text)
		{
			return;
		}
		// Both offsets are mapped while State.Text still holds the old text they count in.
		State.SelectionStart = MapOffset(State.Text, State.SelectionStart, Text);
		State.SelectionEnd = MapOffset(State.Text, State.SelectionEnd, Text);
		State.Text = std::move(Text);
	};
	FollowState(Script.History.Current);
	for (std::vector<FScriptTextState>* Steps : {&Script.History.Undo, &Script.History.Redo})
	{
		for (FScriptTextState& Step : *Steps)
		{
			FollowState(Step);
		}
	}
	std::string Text = Rewrite(Script.Text);
	if (Text != Script.Text)
	{
		// As with the history states, the offsets must be mapped before Script.Text is replaced.
		Script.Caret = MapOffset(Script.Text, Script.Caret, Text);
		Script.PendingCaret = MapOffset(Script.Text, Script.PendingCaret, Text);
		Script.SelectionStart = MapOffset(Script.Text, Script.SelectionStart, Text);
		Script.SelectionEnd = MapOffset(Script.Text, Script.SelectionEnd, Text);
		Script.bCompletionOpen = false;
		// The text box gives the keyboard back and takes the new text, with the caret where it was.
		ReleaseTextInput(Script);
		Script.Text = std::move(Text);
		Check(Script);
	}
	// Handled apart from the current text, since with unsaved edits a reference may stand in only
	// one of the two.
	std::string Saved = Rewrite(Script.SavedText);
	if (Saved == Script.SavedText)
	{
		return;
	}
	Script.SavedText = std::move(Saved);
	// The move wrote the same text to the file: its stamp is the tab's own, unless the file holds
	// something else (another program's change, which the disk check then finds).
	const TResult<FScriptFileRead> OnDisk = ReadScriptFileWithStamp(FullPath(Script), AfterScriptRead);
	if (OnDisk && OnDisk.Value.Text == Script.SavedText)
	{
		Script.DiskStamp = OnDisk.Value.Stamp;
		Script.bChangedOnDisk = false;
	}
}

void FScriptEditorPanel::Check(FOpenScript& Script) const
{
	std::string Name = FileNameOf(Script.Path);
	// CheckScriptSyntax adds ".lua" to the name itself, so "Player.lua" is passed as "Player" to
	// keep messages from reading "Player.lua.lua".
	if (Name.size() > 4 && Name.ends_with(".lua"))
	{
		Name.resize(Name.size() - 4);
	}
	Script.Diagnostic = CheckScriptSyntax(Script.Text, Name);
	Script.CheckTime = -1.0;
}

bool FScriptEditorPanel::HasUnsavedChanges() const
{
	for (const FOpenScript& Script : OpenScripts)
	{
		if (Script.HasUnsavedChanges())
		{
			return true;
		}
	}
	return false;
}

std::vector<std::string> FScriptEditorPanel::GetUnsavedPaths() const
{
	std::vector<std::string> Paths;
	for (const FOpenScript& Script : OpenScripts)
	{
		if (Script.HasUnsavedChanges())
		{
			Paths.push_back(Script.Path);
		}
	}
	return Paths;
}

// Opens the script of a UI screen, or starts one if there is no file, and puts the caret at the
// function that handles the widget's event, adding that function if needed. Nothing is written to
// disk: a started script or added function stays unsaved until Save. An empty WidgetName just
// opens the script with the caret at the start.
void FScriptEditorPanel::OpenUiHandler(const std::string& ScreenName, const std::string& WidgetName, EUiEventType Event,
                                       FEditorSession& Session)
{
	const std::string Path = GetUiScreenScriptPath(ScreenName);
	FOpenScript* Script = nullptr;
	for (FOpenScript& Candidate : OpenScripts)
	{
		if (Candidate.Path == Path)
		{
			Script = &Candidate;
			break;
		}
	}
	if (Script == nullptr)
	{
		if (!IsSafeContentPath(Path))
		{
			Session.Log.Add(EEditorLogLevel::Error, "'" + Path + "' is not a path inside the Content folder");
			return;
		}
		FOpenScript Started;
		Started.Path = Path;
		std::error_code Error;
		// The error code overload does not throw; a failed query counts as no file and leads to a
		// started script.
		if (std::filesystem::is_regular_file(FullPath(Started), Error))
		{
			TResult<FScriptFileRead> Read = ReadScriptFileWithStamp(FullPath(Started), AfterScriptRead);
			if (!Read)
			{
				Session.Log.Add(EEditorLogLevel::Error, Read.Error);
				return;
			}
			SetLoadedText(Started, std::move(Read.Value.Text));
			Started.DiskStamp = Read.Value.Stamp;
		}
		else
		{
			// SavedText and DiskStamp are not set here, as there is no file yet, and bNewFile
			// keeps CheckDisk from reporting one as missing.
			Started.Text = MakeUiScreenScriptText(ScreenName);
			ResetScriptHistory(Started.History, Started.Text);
			Started.ReadOnlyReason = FindUneditableText(Started.Text);
			Started.bNewFile = true;
		}
		OpenScripts.push_back(std::move(Started));
		// Taken after the push, since a growing vector may move its tabs. Nothing below adds a
		// tab, so the pointer stays good to the end.
		Script = &OpenScripts.back();
	}
	Script->bSelectRequest = true;

	std::uint64_t Caret = 0;
	if (!WidgetName.empty())
	{
		FUiHandlerEdit Edit = EnsureUiHandler(Script->Text, WidgetName, Event);
		// A read-only tab is not edited even if the handler could be added; its caret goes to the
		// start.
		if (Edit.bHasHandler && Script->ReadOnlyReason.empty())
		{
			// An existing handler leaves the text and the text box alone, and only the caret
			// moves.
			if (Edit.bChanged)
			{
				ReleaseTextInput(*Script);
				Script->Text = std::move(Edit.Text);
			}
			Caret = Edit.Cursor;
		}
		else if (!Edit.bHasHandler)
		{
			Session.Log.Add(EEditorLogLevel::Warning,
			                "Content/" + Path + " has no 'return <table>' line, so the function for '" + WidgetName +
			                    "' was not added. Write it by hand: " + MakeUiHandlerName(WidgetName, Event) +
			                    "(Event).");
		}
	}
	bFocusRequest = true;
	Script->PendingCaret = Caret;
	Script->bActivateText = true;
	Script->ScrolledCaret = ScriptNoOffset;
	// Runs last, so the diagnostic belongs to the text with the added function.
	Check(*Script);
}

// Shifts later tabs down by one and invalidates references to them. Callers therefore walk
// backwards, return at once or do not use the index again.
void FScriptEditorPanel::RemoveTab(std::size_t Index)
{
	OpenScripts.erase(OpenScripts.begin() + static_cast<std::ptrdiff_t>(Index));
}

// ---- Window, tabs and the close prompt ----

void FScriptEditorPanel::Draw(FEditorSession& Session)
{
	// Worked out anew each frame, so the early returns and a collapsed window leave it false.
	bFocused = false;
	if (OpenScripts.empty())
	{
		return;
	}
	const double Now = ImGui::GetTime();
	if (Now - LastDiskCheckTime > DiskCheckInterval)
	{
		LastDiskCheckTime = Now;
		// Walks backwards because RemoveTab shifts only the tabs behind Index, which have been
		// checked already.
		for (std::size_t Index = OpenScripts.size(); Index-- > 0;)
		{
			CheckDisk(OpenScripts[Index]);
			// A tab with unsaved edits stays open when its file is gone, as it may hold the only
			// copy of the text.
			if (OpenScripts[Index].bMissingOnDisk && !OpenScripts[Index].HasUnsavedChanges())
			{
				// Logged before the removal, since the message needs the tab's path.
				Session.Log.Add(EEditorLogLevel::Info, "Closed a Script Editor tab: " +
				                                           DescribeMissingFile(FullPath(OpenScripts[Index]),
				                                                               "Content/" + OpenScripts[Index].Path));
				RemoveTab(Index);
			}
		}
		if (OpenScripts.empty())
		{
			return;
		}
	}

	ImGui::SetNextWindowSize(ImVec2(640.0f, 460.0f), ImGuiCond_FirstUseEver);
	if (ImGui::Begin("Script Editor", nullptr, 0))
	{
		if (bFocusRequest)
		{
			ImGui::SetWindowFocus();
			bFocusRequest = false;
		}
		bFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
		if (ImGui::BeginTabBar("##scripts", ImGuiTabBarFlags_Reorderable | ImGuiTabBarFlags_FittingPolicyScroll))
		{
			for (std::size_t Index = 0; Index < OpenScripts.size(); ++Index)
			{
				FOpenScript& Script = OpenScripts[Index];
				ImGuiTabItemFlags Flags = Script.HasUnsavedChanges() ? ImGuiTabItemFlags_UnsavedDocument : 0;
				if (Script.bSelectRequest)
				{
					Flags |= ImGuiTabItemFlags_SetSelected;
					Script.bSelectRequest = false;
				}
				// ImGui makes the id from the part after "###" alone, so files of the same name in
				// different folders get separate tabs while showing only the file name.
				const std::string Label = FileNameOf(Script.Path) + "###" + Script.Path;
				bool bOpen = true;
				if (ImGui::BeginTabItem(Label.c_str(), &bOpen, Flags))
				{
					DrawScript(Script, Session);
					ImGui::EndTabItem();
				}
				if (!bOpen)
				{
					// Only noted here: removing the tab now would shift the list this loop is
					// walking.
					Script.bCloseRequest = true;
				}
			}
			ImGui::EndTabBar();
		}
	}
	// ImGui needs End even when Begin returns false, unlike EndTabBar and EndTabItem, which go
	// with a true result.
	ImGui::End();

	HandleCloseRequests();
	DrawClosePrompt(Session);
	DrawRevertPrompt();
}

void FScriptEditorPanel::HandleCloseRequests()
{
	// One prompt at a time: further requests keep their flag until this one is settled.
	if (PendingCloseIndex != -1)
	{
		return;
	}
	for (std::size_t Index = 0; Index < OpenScripts.size(); ++Index)
	{
		FOpenScript& Script = OpenScripts[Index];
		if (!Script.bCloseRequest)
		{
			continue;
		}
		Script.bCloseRequest = false;
		if (!Script.HasUnsavedChanges())
		{
			// Returns after one removal because the indexes have shifted; other flagged tabs
			// follow in later frames.
			RemoveTab(Index);
			return;
		}
		PendingCloseIndex = static_cast<std::int32_t>(Index);
		PendingClosePath = Script.Path;
		bOpenClosePrompt = true;
		return;
	}
}

void FScriptEditorPanel::DrawClosePrompt(FEditorSession& Session)
{
	// OpenPopup is called once per request, and at the same ImGui id level as BeginPopupModal, as
	// the two must agree on the popup's id.
	if (bOpenClosePrompt)
	{
		ImGui::OpenPopup("Unsaved script");
		bOpenClosePrompt = false;
	}
	const ImGuiViewport* Viewport = ImGui::GetMainViewport();
	ImGui::SetNextWindowPos(
	    ImVec2(Viewport->Pos.x + Viewport->Size.x * 0.5f, Viewport->Pos.y + Viewport->Size.y * 0.5f),
	    ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
	if (!ImGui::BeginPopupModal("Unsaved script", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
	{
		return;
	}
	// The index follows its tab by path, so Save and Discard act on the tab the prompt names.
	PendingCloseIndex = -1;
	for (std::size_t Index = 0; Index < OpenScripts.size(); ++Index)
	{
		if (OpenScripts[Index].Path == PendingClosePath)
		{
			PendingCloseIndex = static_cast<std::int32_t>(Index);
			break;
		}
	}
	// The tab may have gone while the prompt was open, for instance through the disk check. The
	// prompt then closes without acting.
	if (PendingCloseIndex == -1)
	{
		PendingClosePath.clear();
		ImGui::CloseCurrentPopup();
		ImGui::EndPopup();
		return;
	}
	const std::size_t Index = static_cast<std::size_t>(PendingCloseIndex);
	ImGui::Text("%s has changes that are not saved.", FileNameOf(OpenScripts[Index].Path).c_str());
	ImGui::Spacing();
	bool bClose = false;
	bool bRemove = false;
	// A failed save sets neither flag, so the prompt and the tab stay and the user can still
	// choose Discard or Cancel.
	if (ImGui::Button("Save") && Save(OpenScripts[Index], Session))
	{
		bRemove = bClose = true;
	}
	ImGui::SameLine();
	if (ImGui::Button("Discard"))
	{
		bRemove = bClose = true;
	}
	ImGui::SameLine();
	if (ImGui::Button("Cancel"))
	{
		bClose = true;
	}
	// Done after all the buttons, as Index may name another tab or none once the tab is removed.
	if (bRemove)
	{
		RemoveTab(Index);
	}
	if (bClose)
	{
		PendingCloseIndex = -1;
		PendingClosePath.clear();
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

// Only records the wish. The popup is opened later by DrawRevertPrompt, because ImGui ties a
// popup's id to the window and id stack it is opened from.
void FScriptEditorPanel::RequestRevert(const FOpenScript& Script)
{
	PendingRevertPath = Script.Path;
	bOpenRevertPrompt = true;
}

void FScriptEditorPanel::DrawRevertPrompt()
{
	if (bOpenRevertPrompt)
	{
		ImGui::OpenPopup("Revert script");
		bOpenRevertPrompt = false;
	}
	const ImGuiViewport* Viewport = ImGui::GetMainViewport();
	ImGui::SetNextWindowPos(
	    ImVec2(Viewport->Pos.x + Viewport->Size.x * 0.5f, Viewport->Pos.y + Viewport->Size.y * 0.5f),
	    ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
	if (!ImGui::BeginPopupModal("Revert script", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
	{
		return;
	}
	// By path, as the close prompt: the disk check may remove other tabs meanwhile.
	FOpenScript* Script = nullptr;
	for (FOpenScript& Candidate : OpenScripts)
	{
		if (Candidate.Path == PendingRevertPath)
		{
			Script = &Candidate;
		}
	}
	// The prompt also closes by itself if the tab is gone or has nothing left to revert, such as
	// after a save. The null test comes first to protect the second one.
	bool bClose = Script == nullptr || !Script->HasUnsavedChanges();
	if (!bClose)
	{
		ImGui::Text("Revert %s to the saved file?", FileNameOf(Script->Path).c_str());
		ImGui::TextDisabled("The changes since it was last saved are lost, and this cannot be undone.");
		ImGui::Spacing();
		if (ImGui::Button("Revert"))
		{
			Reload(*Script);
			bClose = true;
		}
		ImGui::SameLine();
		if (ImGui::Button("Cancel"))
		{
			bClose = true;
		}
	}
	if (bClose)
	{
		PendingRevertPath.clear();
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}
