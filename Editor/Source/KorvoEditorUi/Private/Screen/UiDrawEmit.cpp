/*
 * Replays a UI draw list into an ImGui draw list, scaled by Scale and moved by Origin. A command
 * that fails a check is skipped and the rest still draw.
 */
#include "KorvoEditorUi/Screen/UiDrawEmit.h"

#include <algorithm>

void EmitUiDrawList(ImDrawList* DrawList, const FUiDrawList& List, IUiPreviewHost& Host, ImVec2 Origin, float Scale,
                    ImVec2 ClipMin, ImVec2 ClipMax)
{
	std::uint64_t Emitted = 0;
	const std::uint64_t IndexCount = List.Indices.size();
	for (const FUiDrawCommand& Command : List.Commands)
	{
		// In 64 bits: a first index near the top of its range must not wrap round past the check.
		const std::uint64_t Count = Command.IndexCount;
		// The budget spans the whole list, and a command that would exceed it is dropped whole, so
		// a smaller later one may still fit.
		if (Count == 0 || Emitted + Count > MaxUiEmitIndices || Command.FirstIndex + Count > IndexCount)
		{
			continue;
		}
		const ImTextureID Texture = Host.GetImGuiTexture(Command.Texture);
		if (Texture == ImTextureID())
		{
			continue;
		}
		const ImVec2 Min(std::max(Command.Clip.Min.x * Scale + Origin.x, ClipMin.x),
		                 std::max(Command.Clip.Min.y * Scale + Origin.y, ClipMin.y));
		const ImVec2 Max(std::min(Command.Clip.Max.x * Scale + Origin.x, ClipMax.x),
		                 std::min(Command.Clip.Max.y * Scale + Origin.y, ClipMax.y));
		// Written as negated comparisons so that a NaN edge is rejected along with an empty area.
		if (!(Min.x < Max.x) || !(Min.y < Max.y))
		{
			continue;
		}
		DrawList->PushClipRect(Min, Max, true);
		DrawList->PushTextureID(Texture);
		const int Vertices = static_cast<int>(Count);
		DrawList->PrimReserve(Vertices, Vertices);
		for (std::uint64_t Index = Command.FirstIndex; Index < Command.FirstIndex + Count; ++Index)
		{
			const std::uint32_t Vertex = List.Indices[Index];
			// Read before PrimWriteVtx, which advances this counter. Each index gets its own
			// vertex, matching the equal counts reserved above.
			const ImDrawIdx Written = static_cast<ImDrawIdx>(DrawList->_VtxCurrentIdx);
			if (Vertex < List.Vertices.size())
			{
				const FUiVertex& Source = List.Vertices[Vertex];
				DrawList->PrimWriteVtx(
				    ImVec2(Source.Position.x * Scale + Origin.x, Source.Position.y * Scale + Origin.y),
				    ImVec2(Source.Uv.x, Source.Uv.y), Source.Color);
			}
			else
			{
				// The reserved slot must be filled even for a bad index, so a fully transparent
				// vertex goes in.
				DrawList->PrimWriteVtx(Origin, ImVec2(0.0f, 0.0f), 0);
			}
			DrawList->PrimWriteIdx(Written);
		}
		DrawList->PopTextureID();
		DrawList->PopClipRect();
		Emitted += Count;
	}
}
