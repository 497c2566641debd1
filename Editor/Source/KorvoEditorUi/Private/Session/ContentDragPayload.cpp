/*
 * Carries content paths through ImGui drag and drop as one text with a path per line, and turns
 * dropped model paths into entities. JoinDragPaths and SplitDragPaths are the two ends of that
 * format, and AcceptContentDrop reads a payload's bytes through it and keeps the first path.
 * SpawnModelAssets lays several models out with ArrangeDropOffsets, spawns them inside one edit
 * group and selects them.
 */
#include "KorvoEditorUi/Session/ContentDragPayload.h"

#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Session/PaletteSpawn.h"
#include "KorvoEditorUi/Shell/ContentKind.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
bool EndsWith(std::string_view Text, std::string_view Suffix)
{
	return Text.size() >= Suffix.size() && Text.substr(Text.size() - Suffix.size()) == Suffix;
}
} // namespace

std::string JoinDragPaths(const std::vector<std::string>& Paths)
{
	std::string Text;
	for (const std::string& Path : Paths)
	{
		// A path with a line feed in it would be split in two at the other end, so it is left out.
		if (Path.empty() || Path.find('\n') != std::string::npos)
		{
			continue;
		}
		if (!Text.empty())
		{
			Text += '\n';
		}
		Text += Path;
	}
	return Text;
}

std::vector<std::string> SplitDragPaths(std::string_view Text)
{
	std::vector<std::string> Paths;
	std::size_t Start = 0;
	while (Start <= Text.size())
	{
		// The min turns npos into the text's size; Start then passes the end and the loop stops.
		const std::size_t End = std::min(Text.find('\n', Start), Text.size());
		const std::string_view Piece = Text.substr(Start, End - Start);
		// Repeated paths keep their first place only.
		if (!Piece.empty() && std::find(Paths.begin(), Paths.end(), Piece) == Paths.end())
		{
			Paths.emplace_back(Piece);
		}
		Start = End + 1;
	}
	return Paths;
}

std::string FirstDragPath(std::string_view Text)
{
	std::vector<std::string> Paths = SplitDragPaths(Text);
	return Paths.empty() ? std::string() : std::move(Paths.front());
}

std::string_view GetDragPayloadText(const void* Data, std::size_t Size)
{
	if (Data == nullptr)
	{
		return {};
	}
	const char* Bytes = static_cast<const char*>(Data);
	// Size bounds the text when there is no terminator. The view points into Data and must not
	// outlive it.
	const void* Nul = std::memchr(Bytes, '\0', Size);
	return std::string_view(Bytes, Nul == nullptr ? Size : std::size_t(static_cast<const char*>(Nul) - Bytes));
}

std::optional<std::string> AcceptContentDrop(const char* PayloadType)
{
	std::optional<std::string> Path;
	if (ImGui::BeginDragDropTarget())
	{
		if (const ImGuiPayload* Payload = ImGui::AcceptDragDropPayload(PayloadType))
		{
			// A negative DataSize would become a huge size, hence the max. An accepted payload
			// without a path gives an empty string, not nullopt.
			Path = FirstDragPath(
			    GetDragPayloadText(Payload->Data, static_cast<std::size_t>(std::max(Payload->DataSize, 0))));
		}
		// ImGui wants this call only after BeginDragDropTarget returned true.
		ImGui::EndDragDropTarget();
	}
	return Path;
}

bool IsImageDragPath(std::string_view Path)
{
	const std::string Lowered = Lower(Path);
	// The size tests ask for something before the extension: ".png" alone is not an image path.
	return (Lowered.size() > 4 && (EndsWith(Lowered, ".png") || EndsWith(Lowered, ".jpg"))) ||
	       (Lowered.size() > 5 && EndsWith(Lowered, ".jpeg"));
}

std::vector<glm::vec3> ArrangeDropOffsets(std::size_t Count, float Spacing)
{
	if (Count == 0)
	{
		return {};
	}
	if (Count == 1)
	{
		return {glm::vec3(0.0f)};
	}
	const float Step = std::max(Spacing, 0.1f);
	// Five items give 3 columns and 2 rows. The last row holds 5 - 3 * 1 = 2 items, centred at
	// -0.5 and +0.5 steps.
	const std::size_t Columns = std::size_t(std::ceil(std::sqrt(double(Count))));
	const std::size_t Rows = (Count + Columns - 1) / Columns;
	std::vector<glm::vec3> Offsets;
	Offsets.reserve(Count);
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		const std::size_t Row = Index / Columns;
		const std::size_t Column = Index % Columns;
		const std::size_t InRow = Row + 1 < Rows ? Columns : Count - Columns * (Rows - 1);
		Offsets.emplace_back((float(Column) - float(InRow - 1) * 0.5f) * Step, 0.0f,
		                     (float(Row) - float(Rows - 1) * 0.5f) * Step);
	}
	return Offsets;
}

TResult<std::vector<FEntity>> SpawnModelAssets(FEditorSession& Session, const std::vector<std::string>& Paths,
                                               glm::vec3 Centre, float Spacing)
{
	using FResult = TResult<std::vector<FEntity>>;
	if (Paths.empty())
	{
		return FResult::Failure("No model to add");
	}
	if (Session.bPlaying)
	{
		return FResult::Failure("Stop playing before adding entities");
	}
	const std::vector<glm::vec3> Offsets = ArrangeDropOffsets(Paths.size(), Spacing);
	FEditGroupScope Group(Session);
	std::vector<FEntity> Spawned;
	Spawned.reserve(Paths.size());
	for (std::size_t Index = 0; Index < Paths.size(); ++Index)
	{
		TResult<FEntity> Entity = SpawnModelAsset(Session, Paths[Index], Centre + Offsets[Index]);
		if (!Entity)
		{
			// One failed model fails the whole drop, so the entities already made are destroyed
			// again.
			for (const FEntity Made : Spawned)
			{
				(void)Session.DestroyEntity(Made);
			}
			return FResult::Failure(std::move(Entity.Error));
		}
		Spawned.push_back(Entity.Value);
	}
	// New and distinct entities: listed as they are, the last one primary.
	Session.Selection.Entities = Spawned;
	return FResult::Success(std::move(Spawned));
}
