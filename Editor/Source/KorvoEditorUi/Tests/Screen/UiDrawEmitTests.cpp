/*
 * Checks how a UI draw list becomes ImGui vertices and commands: which commands are dropped, how
 * positions and clips are scaled, and what a bad index gives. The list is emitted into a real
 * ImGui window, and what that window's draw list gained is copied out before the frame ends. The
 * fake host's texture handles also serve to tell the emitted commands from the window's own.
 */
#include "KorvoEditorUi/Screen/UiDrawEmit.h"

#include "Support/ImguiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace
{
// Knows textures 0 and 7 only.
class FFakeHost final : public IUiPreviewHost
{
public:
	FUiImageInfo GetImage(const std::string&) override { return {}; }
	FUiFontRef GetFont(const std::string&, int) override { return {}; }
	ImTextureID GetImGuiTexture(std::uint32_t Texture) override
	{
		// The handles are the addresses of the two members, which makes them distinct; the values
		// of the ints are never read. An unknown texture gives a null handle.
		return Texture == 0 ? &White : (Texture == 7 ? &Picture : ImTextureID());
	}
	void EndFrame() override {}

	int White = 0;
	int Picture = 0;
};

FUiDrawCommand Command(std::uint32_t Texture, std::uint32_t First, std::uint32_t Count,
                       FUiRect Clip = {{0, 0}, {1000, 1000}})
{
	return {Texture, Clip, First, Count};
}

// Draws the list into a fresh window and returns the vertices and indices it added.
struct FEmitted
{
	std::vector<ImDrawVert> Vertices;
	std::vector<ImDrawCmd> Commands;
};

FEmitted Emit(const FUiDrawList& List, FFakeHost& Host, ImVec2 Origin, float Scale, ImVec2 ClipMin, ImVec2 ClipMax)
{
	FImguiFixture Ui;
	FEmitted Result;
	Ui.RunFrame(
	    [&]
	    {
		    ImGui::SetNextWindowPos(ImVec2(0, 0));
		    ImGui::SetNextWindowSize(ImVec2(800, 600));
		    ImGui::Begin("Emit");
		    ImDrawList* DrawList = ImGui::GetWindowDrawList();
		    // Begin has already drawn the window itself into this list, so only vertices past this
		    // count come from the emitter.
		    const int VerticesBefore = DrawList->VtxBuffer.Size;
		    const int CommandsBefore = DrawList->CmdBuffer.Size;
		    EmitUiDrawList(DrawList, List, Host, Origin, Scale, ClipMin, ClipMax);
		    Result.Vertices.assign(DrawList->VtxBuffer.begin() + VerticesBefore, DrawList->VtxBuffer.end());
		    // The first emitted command may take over the empty command that was current.
		    for (int Index = std::max(0, CommandsBefore - 1); Index < DrawList->CmdBuffer.Size; ++Index)
		    {
			    const ImTextureID Texture = DrawList->CmdBuffer[Index].TextureId;
			    if (DrawList->CmdBuffer[Index].ElemCount > 0 && (Texture == &Host.White || Texture == &Host.Picture))
			    {
				    Result.Commands.push_back(DrawList->CmdBuffer[Index]);
			    }
		    }
		    ImGui::End();
	    });
	return Result;
}

TEST(UiDrawEmitTests, CommandsAreScaledClippedAndBoundedByTheBudget)
{
	FUiDrawList List;
	List.Vertices = {{{0, 0}, {0, 0}, 0xFF0000FFu}, {{10, 0}, {1, 0}, 0xFF00FF00u}, {{0, 10}, {0, 1}, 0xFFFF0000u}};
	List.Indices.assign(60000 + 3 + 3 + 3 + 3, 0);
	// The last twelve indices become 0 to 11 and then, modulo 3, four triangles over vertices 0, 1
	// and 2; the zeros before them stay zero.
	std::iota(List.Indices.end() - 12, List.Indices.end(), 0u);
	for (std::uint32_t& Index : List.Indices)
	{
		Index %= 3;
	}
	List.Indices[60000 + 11] = 99; // a vertex past the end
	// 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which would pass for a range inside the list. At scale
	// 2 from (100, 50) the clip {2, 2} to {4, 4} becomes (104, 54) to (108, 58), while {500, 500}
	// becomes (1100, 1050), outside the 400 x 300 area.
	List.Commands = {
	    Command(0, 0, 60000),                           // over the budget
	    Command(5, 60000, 3),                           // a texture the host does not know
	    Command(0, 0xFFFFFFF0u, 0x20u),                 // a range that wraps in 32 bits
	    Command(0, 60003, 3, {{2, 2}, {4, 4}}),         // kept, clipped
	    Command(7, 60006, 3, {{500, 500}, {600, 600}}), // clipped away entirely
	    Command(7, 60009, 3),                           // kept, one degenerate vertex
	};
	FFakeHost Host;
	const FEmitted Out = Emit(List, Host, ImVec2(100, 50), 2.0f, ImVec2(0, 0), ImVec2(400, 300));
	// Three vertices for each of the two kept commands. A clip does not drop vertices: the one at
	// x 120 is there although its clip ends at 108.
	ASSERT_EQ(Out.Vertices.size(), 6u);
	ASSERT_EQ(Out.Commands.size(), 2u);
	EXPECT_EQ(Out.Commands[0].TextureId, &Host.White);
	EXPECT_EQ(Out.Commands[0].ClipRect.x, 104.0f);
	EXPECT_EQ(Out.Commands[0].ClipRect.w, 58.0f);
	EXPECT_EQ(Out.Commands[1].TextureId, &Host.Picture);
	EXPECT_EQ(Out.Vertices[1].pos.x, 120.0f) << "scaled about the origin";
	EXPECT_EQ(Out.Vertices[1].col, 0xFF00FF00u);
	EXPECT_EQ(Out.Vertices[2].uv.y, 1.0f);
	EXPECT_EQ(Out.Vertices[5].pos.x, 100.0f) << "a vertex past the end lands on the origin";
	EXPECT_EQ(Out.Vertices[5].col, 0u);
}
} // namespace
