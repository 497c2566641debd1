#pragma once

// The "Script Editor" window: one tab per open Lua script of the project's Content folder.
// It reads and writes the files, checks their syntax, follows changes on disk, asks before a
// changed tab is closed, and hands a saved script to the game running in the editor. The file
// side (Open, Save, Reload, CheckDisk, Check, OpenUiHandler and the completion and find
// refreshes) works without drawing; Draw and DrawScript need an ImGui frame. Tab paths are
// Content-relative with forward slashes; Open refuses paths that would leave the folder.
// Main thread only, inside the ImGui frame for drawing.

#include "KorvoEditorUi/Script/ScriptCompletion.h"
#include "KorvoEditorUi/Script/ScriptDiagnostics.h"
#include "KorvoEditorUi/Script/ScriptFile.h"
#include "KorvoEditorUi/Script/ScriptSearch.h"
#include "KorvoEditorUi/Script/ScriptSignature.h"
#include "KorvoEditorUi/Script/ScriptTokenizer.h"
#include "KorvoEditorUi/Script/ScriptUndo.h"
#include "KorvoUI/UiSystem.h"

#include <imgui.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FEditorSession;

inline constexpr std::uint64_t ScriptNoOffset = ~0ull;
inline constexpr std::size_t MaxScriptCompletions = 40;

class FScriptEditorPanel
{
public:
	struct FRowRect
	{
		ImVec2 Min;
		ImVec2 Max;
	};

	struct FOpenScript
	{
		std::string Path;
		std::string Text;
		std::string SavedText;
		// The file as the tab last read or wrote it; Text is never older than this.
		FFileStamp DiskStamp;
		std::optional<FScriptDiagnostic> Diagnostic;
		double CheckTime = -1.0;
		std::uint64_t Caret = 0;
		std::uint64_t ScrolledCaret = ScriptNoOffset;
		bool bChangedOnDisk = false;
		// The user chose to keep this text over another program's change: the next save replaces it.
		bool bReplaceChange = false;
		// A save found another program's change: the question whether to replace it opens.
		bool bAskReplace = false;
		bool bMissingOnDisk = false;
		bool bNewFile = false;
		// Why the text is shown read-only; empty when it can be edited. The text box keeps
		// text as 16-bit characters and would rewrite bytes it cannot hold.
		std::string ReadOnlyReason;
		std::uint64_t PendingCaret = ScriptNoOffset;
		bool bActivateText = false;
		// A save added the final line feed to Text while the text box had the keyboard: the box
		// adds it to its own text in the next frame, keeping the keyboard and the caret.
		bool bLineFeedForTextBox = false;
		std::vector<FScriptToken> Tokens;
		std::vector<std::uint64_t> LineStarts;
		std::uint64_t TokensHash = 0;
		std::uint64_t TokensSize = ScriptNoOffset;
		std::uint64_t SelectionStart = 0;
		std::uint64_t SelectionEnd = 0;
		double CaretBlinkTime = 0.0;
		bool bCompletionOpen = false;
		FCompletionContext CompletionContext;
		std::vector<FCompletion> Completions;
		std::int32_t CompletionIndex = 0;
		std::uint64_t CompletionCaret = 0;
		std::vector<FRowRect> CompletionRowRects;
		std::int32_t CompletionFirstRow = 0;
		// The ImGui frame that first drew the list, -1 until one has; and from when on the
		// platform's clock a key counts as pressed with the list in view (the start of the frame
		// after that one). A key pressed before then goes to the text as if there were no list.
		int CompletionDrawnFrame = -1;
		double CompletionSeenTime = std::numeric_limits<double>::infinity();
		bool bSelectRequest = true;
		bool bCloseRequest = false;
		bool bFindOpen = false;
		bool bFocusFind = false;
		std::array<char, 256> FindText{};
		std::array<char, 256> ReplaceText{};
		FSearchOptions FindOptions;
		std::vector<FTextMatch> FindResults;
		std::uint64_t FindHash = 0;
		std::uint64_t FindCurrent = ScriptNoOffset;
		bool bScrollToFind = false;
		std::string ReplaceStatus;
		bool bFocusGoToLine = false;
		std::array<char, 12> GoToLineText{};
		std::uint64_t BracketCaret = ScriptNoOffset;
		std::uint64_t BracketTextHash = 0;
		std::uint64_t BracketMatch = 0;
		bool bHasBracketMatch = false;
		// The signature hint for (SignatureCaret, SignatureTextHash): finding the call tokenizes
		// the whole text, so it is worked out again only when the caret or the text moves.
		std::uint64_t SignatureCaret = ScriptNoOffset;
		std::uint64_t SignatureTextHash = 0;
		bool bHasSignature = false;
		FSignatureHint Signature;
		// The text input's id from its last draw, so an outside change can take it back from ImGui.
		ImGuiID TextInputId = 0;
		// Its Current text is Text as last seen; a difference is an edit not yet recorded.
		FScriptUndoHistory History;

		bool HasUnsavedChanges() const { return Text != SavedText; }
	};

	std::filesystem::path ContentDirectory;
	std::vector<FOpenScript> OpenScripts;
	std::int32_t PendingCloseIndex = -1;
	// The path of the tab the prompt asks about: the disk check may remove other tabs meanwhile.
	std::string PendingClosePath;
	bool bOpenClosePrompt = false;
	// The tab whose Revert waits for the "Revert script" prompt; empty for none.
	std::string PendingRevertPath;
	bool bOpenRevertPrompt = false;
	double LastDiskCheckTime = 0.0;
	bool bFocused = false;
	bool bFocusRequest = false;
	// Runs right after the panel read a script (or wrote one), before it looks at the file's
	// stamp again: the moment another program's write could slip between the two. Empty in the
	// editor; tests write the file there as another program would.
	std::function<void(const std::filesystem::path&)> AfterScriptRead;
	// Tests only: runs right before a save's file takes the old one's place.
	std::function<void()> BeforeReplace;

	explicit FScriptEditorPanel(std::filesystem::path InContentDirectory);

	void Draw(FEditorSession& Session);
	// Selects the tab of the path or opens it; a failure is logged in the session.
	void Open(const std::string& Path, FEditorSession& Session);
	// Opens or starts the screen's script and puts the caret on the widget's handler, adding it
	// when missing. Writes nothing to disk.
	void OpenUiHandler(const std::string& ScreenName, const std::string& WidgetName, EUiEventType Event,
	                   FEditorSession& Session);
	// Never writes over another program's change unless the user chose to (Keep mine, or the
	// question's Replace); such a save fails and asks. A deleted file is written again.
	bool Save(FOpenScript& Script, FEditorSession& Session);
	bool SaveAll(FEditorSession& Session);
	bool Reload(FOpenScript& Script);
	void CheckDisk(FOpenScript& Script);
	// A file or folder the content browser moved: tabs at or below OldPath take the new path,
	// keeping their unsaved text and the file's recorded state, and every tab's text, saved text
	// and undo history name what moved by its new path, as the move rewrote the files on disk (so
	// that rewrite asks no question of its own). A deletion (empty NewPath) is left to the disk
	// check, which closes clean tabs and marks edited ones as gone.
	void FollowPathChange(std::string_view OldPath, std::string_view NewPath);
	void Check(FOpenScript& Script) const;
	std::filesystem::path FullPath(const FOpenScript& Script) const;
	bool HasUnsavedChanges() const;
	std::vector<std::string> GetUnsavedPaths() const;

	// Text view of one tab.
	void DrawScript(FOpenScript& Script, FEditorSession& Session);
	void RefreshTokens(FOpenScript& Script) const;
	ImVec2 GetCaretScreenPosition(const FOpenScript& Script, std::uint64_t Offset, ImVec2 Origin, float ScrollX) const;
	void DrawHighlight(FOpenScript& Script, ImVec2 ClipMin, ImVec2 ClipMax, float ScrollX, int FirstLine, int LastLine,
	                   bool bActive) const;
	void JumpTo(FOpenScript& Script, std::uint64_t Offset) const;

	// Completion popup and signature hint.
	void RefreshCompletions(FOpenScript& Script, bool bExplicit) const;
	void DrawCompletionPopup(FOpenScript& Script, ImVec2 CaretPosition) const;
	void DrawSignatureHint(FOpenScript& Script, ImVec2 CaretPosition) const;

	// Find bar and function list.
	void DrawNavigation(FOpenScript& Script);
	void DrawFindBar(FOpenScript& Script);
	void RefreshFindResults(FOpenScript& Script) const;
	void StepFind(FOpenScript& Script, bool bBackward) const;
	// The go-to-line field's Enter: the line number clamped into the text; the caret jumps there.
	void GoToLine(FOpenScript& Script) const;
	// "Replace" and "Replace all" of the find bar, at ImGui time Now.
	void ReplaceCurrentMatch(FOpenScript& Script, double Now) const;
	void ReplaceAllFound(FOpenScript& Script, double Now) const;

private:
	void RemoveTab(std::size_t Index);
	void HandleCloseRequests();
	void DrawClosePrompt(FEditorSession& Session);
	// Revert asks before it throws unsaved text away: the reload cannot be undone.
	void RequestRevert(const FOpenScript& Script);
	void DrawRevertPrompt();
	// Undo and redo of the tab while its window has the keyboard but the text box does not.
	void HandleUndoKeys(FOpenScript& Script, double Now) const;
	// Takes the text input back from ImGui before Text changes outside it, so ImGui's copy
	// cannot write the old text back on the next keystroke; the view re-activates it.
	void ReleaseTextInput(FOpenScript& Script) const;
	// Whether the tab's text box has the keyboard.
	bool HasTextInput(const FOpenScript& Script) const;
	void SetLoadedText(FOpenScript& Script, std::string Text) const;
	// The quoted paths of the tab that reach OldPath name NewPath, in its text and its history.
	void FollowReferences(FOpenScript& Script, std::string_view OldPath, std::string_view NewPath) const;
	// Records a change of Text made outside the text box as one step, at ImGui time Now.
	void RecordCommandEdit(FOpenScript& Script, double Now) const;
};

// Why a text cannot go through the 16-bit text box unchanged (invalid UTF-8, a character above
// U+FFFF), naming the line; empty when it can.
std::string FindUneditableText(std::string_view Text);
