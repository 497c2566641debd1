/*
 * Checks the editor's markers from the scene to the screen. BuildEditorMarkers turns entities into
 * FEditorMarker values with clamped numbers, PickEditorMarker finds the one under the mouse, and
 * DrawViewportMarkers and DrawEditorMarker put badges, rings and boxes into an ImGui draw list.
 * ComputeDropPosition, which places a dropped object, is tested here as well. Drawing is checked
 * by counting vertices of a known colour, so the marker colours act as tags.
 */
#include "KorvoEditorUi/Viewport/EditorMarkers.h"

#include "KorvoAudio/AudioSource.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/MarkerBadges.h"
#include "Support/ImguiFixture.h"
#include "KorvoTest/TestNumbers.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// With the eye 5 units from the origin and an image 100 pixels high, a unit spans 10 pixels at the
// origin and 5 pixels at depth 10; the image's centre is (100, 50).
FViewBasis MakeMarkersBasis()
{
	return MakeViewBasis(glm::vec3(0, 0, 5), glm::vec3(0.0f), glm::vec3(0, 1, 0), QuarterTurn, glm::vec2(200, 100));
}

// Transform is put in front of the given components, since a marker needs a position; callers
// therefore leave it out of their list.
FEntity AddMarked(FEditorSession& Session, const std::vector<std::string>& Components, const glm::vec3& Position)
{
	std::vector<std::string> Types = {"Transform"};
	Types.insert(Types.end(), Components.begin(), Components.end());
	const FEntity Entity = Session.CreateWithComponents("Marked", Types).Value;
	EXPECT_TRUE(Session.Commands.SetField(Entity, "Transform", "Position", FFieldValue(Position)));
	return Entity;
}

// Reports a failed write with its component and field, so a renamed field shows up as such and not
// as a wrong marker later.
void Set(FEditorSession& Session, FEntity Entity, const char* Component, const char* Field, FFieldValue Value)
{
	const FStatus Status = Session.Commands.SetField(Entity, Component, Field, Value);
	EXPECT_TRUE(Status) << Component << "." << Field << ": " << Status.Error;
}
} // namespace

TEST(EditorMarkersTests, EveryMarkedKindGetsOneMarkerWithCheckedValues)
{
	FEditorSession Session;
	// Sounds are registered by the audio module, which the session leaves to the editor's start-up.
	RegisterAudioComponents(Session.TypeRegistry);
	const FEntity Sun = AddMarked(Session, {"DirectionalLight"}, {0, 10, 0});
	const FEntity LampWithSound = AddMarked(Session, {"PointLight", "AudioSource"}, {1, 0, 0});
	Set(Session, LampWithSound, "PointLight", "Range", -5.0f);
	const FEntity Spot = AddMarked(Session, {"SpotLight"}, {2, 0, 0});
	const FEntity Camera = AddMarked(Session, {"Camera"}, {3, 0, 0});
	Set(Session, Camera, "Camera", "FieldOfView", 200.0f);
	const FEntity Sky = AddMarked(Session, {"Environment"}, {});
	const FEntity Sea = AddMarked(Session, {"Sea"}, {});
	const FEntity Fog = AddMarked(Session, {"Fog"}, {});
	const FEntity Probe = AddMarked(Session, {"ReflectionProbe"}, {});
	Set(Session, Probe, "ReflectionProbe", "Size", glm::vec3(5000, -1, 4));
	const FEntity Volume = AddMarked(Session, {"NimbraVolume"}, {});
	const FEntity Sound = AddMarked(Session, {"AudioSource"}, {});
	Set(Session, Sound, "AudioSource", "MinDistance", 20.0f);
	Set(Session, Sound, "AudioSource", "MaxDistance", 5.0f);
	// This entity has a transform but no marked component, and the next has no transform; neither
	// may add to the count.
	AddMarked(Session, {"Model"}, {});
	(void)Session.CreateEmptyEntity("No transform");

	const std::vector<FEditorMarker> Markers = BuildEditorMarkers(Session);
	std::map<std::uint32_t, FEditorMarker> ById;
	for (const FEditorMarker& Marker : Markers)
	{
		// emplace returns false for an id that is already in the map, which is how a second marker
		// for one entity would show.
		EXPECT_TRUE(ById.emplace(Marker.Entity.Id, Marker).second) << "one marker per entity";
	}
	// Fatal, because operator[] on the map below would create a default marker for an id that has
	// none.
	ASSERT_EQ(Markers.size(), 10u) << "the model and the entity without a transform get none";
	EXPECT_EQ(ById[Sun.Id].Kind, EEditorMarkerKind::Light);
	// The light was never rotated, so its direction is the unrotated -z.
	EXPECT_EQ(ById[Sun.Id].Direction, glm::vec3(0, 0, -1));
	EXPECT_EQ(ById[LampWithSound.Id].Kind, EEditorMarkerKind::Light) << "the light rule comes before the sound";
	EXPECT_EQ(ById[LampWithSound.Id].Range, 0.0f) << "a negative range is raised to 0";
	EXPECT_EQ(ById[LampWithSound.Id].Direction, glm::vec3(0.0f)) << "point lights have no direction";
	// No range was set on the spot light, so 15 is the component's own default passed through
	// unchanged.
	EXPECT_EQ(ById[Spot.Id].Range, 15.0f);
	EXPECT_EQ(ById[Camera.Id].FieldOfView, 170.0f);
	EXPECT_EQ(ById[Sky.Id].Kind, EEditorMarkerKind::Environment);
	EXPECT_EQ(ById[Sea.Id].Kind, EEditorMarkerKind::Sea);
	EXPECT_EQ(ById[Fog.Id].Kind, EEditorMarkerKind::Fog);
	EXPECT_EQ(ById[Probe.Id].Size, glm::vec3(2000, 0, 4)) << "sizes are clamped to 0..2000";
	EXPECT_EQ(ById[Volume.Id].Kind, EEditorMarkerKind::NimbraVolume);
	EXPECT_EQ(ById[Sound.Id].InnerRange, 20.0f);
	EXPECT_EQ(ById[Sound.Id].Range, 20.0f) << "the outer distance is never below the inner one";
	for (std::size_t Index = 1; Index < Markers.size(); ++Index)
	{
		EXPECT_LT(Markers[Index - 1].Entity.Id, Markers[Index].Entity.Id) << "ascending entity id";
	}
}

TEST(EditorMarkersTests, PickingTakesTheNearerBadgeUnlessAnotherIsClearlyCloserToTheMouse)
{
	const FViewBasis Basis = MakeMarkersBasis();
	FEditorMarker Far;
	Far.Entity = FEntity{1, 0};
	Far.Position = glm::vec3(0, 0, -5);
	FEditorMarker Near;
	Near.Entity = FEntity{2, 0};
	Near.Position = glm::vec3(0, 0, 0);
	const std::vector<FEditorMarker> Markers = {Far, Near};
	// Both project to (100, 50).
	const FEditorMarker* Picked = PickEditorMarker(Markers, Basis, glm::vec2(100, 50), 16.0f);
	ASSERT_NE(Picked, nullptr);
	EXPECT_EQ(Picked->Entity, Near.Entity) << "the badge nearer the eye";
	ASSERT_NE(PickEditorMarker(Markers, Basis, glm::vec2(116, 50), 16.0f), nullptr) << "exactly 16 pixels away";
	EXPECT_EQ(PickEditorMarker(Markers, Basis, glm::vec2(116.5f, 50), 16.0f), nullptr);

	FEditorMarker Beside = Near;
	Beside.Entity = FEntity{3, 0};
	Beside.Position = glm::vec3(-0.2f, 0, -5); // 1 pixel left of the centre at depth 10
	const std::vector<FEditorMarker> Offset = {Near, Beside};
	// The mouse is 0 pixels from Beside and 1 pixel from Near, so here screen distance beats
	// depth.
	Picked = PickEditorMarker(Offset, Basis, glm::vec2(99, 50), 16.0f);
	ASSERT_NE(Picked, nullptr);
	EXPECT_EQ(Picked->Entity, Beside.Entity) << "a badge a whole pixel closer to the mouse wins";
}

TEST(EditorMarkersTests, DropPositionUsesTheGroundWithinTheLimit)
{
	struct FCase
	{
		const char* Name;
		glm::vec3 Eye;
		glm::vec3 Target;
		glm::vec3 Expected;
	};
	// The mouse is at the image's centre, so the ray is the view direction. The first ray meets
	// the ground after about 14 units. The next two don't meet it ahead, and the last meets it 250
	// units away, past the limit of 200, so these three take the point 8 units along the ray.
	const FCase Cases[] = {
	    {"looking down at the ground", {0, 10, 0}, {0, 0, -10}, {0, 0, -10}},
	    {"looking at the horizon", {0, 2, 0}, {0, 2, -1}, {0, 2, -8}},
	    {"looking up", {0, 2, 0}, {0, 3, -1}, glm::vec3(0, 2, 0) + glm::normalize(glm::vec3(0, 1, -1)) * 8.0f},
	    {"ground beyond 200 units", {0, 250, 0}, {0, 0, -0.001f}, glm::vec3(0, 250, 0) + glm::vec3(0, -8, 0)},
	};
	for (const FCase& Case : Cases)
	{
		const FViewBasis Basis =
		    MakeViewBasis(Case.Eye, Case.Target, glm::vec3(0, 1, 0), QuarterTurn, glm::vec2(200, 100));
		const glm::vec3 Dropped = ComputeDropPosition(Basis, glm::vec2(100, 50), 8.0f, 200.0f);
		EXPECT_NEAR(Dropped.x, Case.Expected.x, 1e-3f) << Case.Name;
		EXPECT_NEAR(Dropped.y, Case.Expected.y, 1e-3f) << Case.Name;
		EXPECT_NEAR(Dropped.z, Case.Expected.z, 1e-3f) << Case.Name;
	}
}

TEST(EditorMarkersTests, DrawingShowsBadgesAndTheExtrasThatTheSwitchesAllow)
{
	const FViewBasis Basis = MakeMarkersBasis();
	FEditorMarker Lamp;
	Lamp.Entity = FEntity{1, 0};
	Lamp.Kind = EEditorMarkerKind::Light;
	Lamp.Direction = glm::vec3(0.0f);
	Lamp.Range = 2.0f;
	FEditorMarker Probe;
	Probe.Entity = FEntity{2, 0};
	Probe.Kind = EEditorMarkerKind::ReflectionProbe;
	Probe.Size = glm::vec3(2.0f);
	const std::vector<FEditorMarker> Markers = {Lamp, Probe};

	// Draws one frame in a fixture of its own, so nothing carries over between calls, and counts
	// the vertices that match Color exactly, alpha included.
	const auto CountVertices = [&](FEntity Selected, const FViewportShow& Show, ImU32 Color)
	{
		FImguiFixture Imgui;
		int Count = 0;
		Imgui.RunFrame(
		    [&]()
		    {
			    ImDrawList* List = ImGui::GetForegroundDrawList();
			    DrawViewportMarkers(List, Markers, Basis, ImVec2(0, 0), Selected, Show);
			    for (const ImDrawVert& Vertex : List->VtxBuffer)
			    {
				    Count += Vertex.col == Color ? 1 : 0;
			    }
		    });
		return Count;
	};
	const ImU32 LampColor = GetMarkerColor(EEditorMarkerKind::Light);
	// The faint form keeps the kind's colour and replaces its alpha with 110.
	const ImU32 ProbeFaint =
	    (GetMarkerColor(EEditorMarkerKind::ReflectionProbe) & ~IM_COL32_A_MASK) | (110u << IM_COL32_A_SHIFT);
	const ImU32 Badge = IM_COL32(18, 20, 26, 190);
	const FViewportShow Defaults;
	FViewportShow Nothing;
	Nothing.bIcons = Nothing.bLightArrows = Nothing.bSoundRings = false;

	EXPECT_GT(CountVertices(FEntity{}, Defaults, Badge), 0) << "badges are drawn";
	EXPECT_EQ(CountVertices(FEntity{}, Nothing, Badge), 0) << "and hidden with the icons switch";
	// The lamp's colour already appears without a selection, so the rings are shown by a rise
	// above this count and not by its being non-zero.
	const int Unselected = CountVertices(FEntity{}, Defaults, LampColor);
	EXPECT_GT(CountVertices(Lamp.Entity, Defaults, LampColor), Unselected) << "a selected lamp shows its rings";
	EXPECT_EQ(CountVertices(Lamp.Entity, Nothing, LampColor), 0)
	    << "turning off light arrows also hides the range rings";
	EXPECT_GT(CountVertices(FEntity{}, Nothing, ProbeFaint), 0) << "probe boxes stay with every switch off";
}

// With the line strip in the atlas, each edge of a probe's box in view is one quad of it, faint
// or, selected, in the kind's full colour; ImGui's own line would be three.
TEST(EditorMarkersTests, ABoxInViewIsTwelveQuadsOfTheLineStrip)
{
	FEditorMarker Probe;
	Probe.Entity = FEntity{2, 0};
	Probe.Kind = EEditorMarkerKind::ReflectionProbe;
	Probe.Size = glm::vec3(2.0f);
	const ImU32 Full = GetMarkerColor(EEditorMarkerKind::ReflectionProbe);
	for (const bool bSelected : {false, true})
	{
		FImguiFixture Imgui;
		Imgui.ReplaceFonts(
		    [](ImGuiIO& Io)
		    {
			    Io.Fonts->AddFontDefault();
			    ASSERT_TRUE(AddMarkerBadges(*Io.Fonts));
		    });
		Imgui.RunFrame(
		    [&]()
		    {
			    ImDrawList* List = ImGui::GetForegroundDrawList();
			    // The list may already hold vertices and indices, so both counts are measured from
			    // here.
			    const int Before = List->VtxBuffer.Size;
			    const int IndicesBefore = List->IdxBuffer.Size;
			    DrawEditorMarker(List, Probe, MakeMarkersBasis(), ImVec2(0, 0), bSelected, FViewportShow{}, false, true);
			    // A box has 12 edges, so 48 vertices and, below, 72 indices; that leaves no room
			    // for a badge, and the call draws just the box.
			    EXPECT_EQ(List->VtxBuffer.Size - Before, 12 * 4) << "four corners to an edge";
			    EXPECT_EQ(List->IdxBuffer.Size - IndicesBefore, 12 * 6) << "two triangles to an edge";
			    for (int Index = Before; Index < List->VtxBuffer.Size; ++Index)
			    {
				    EXPECT_EQ(List->VtxBuffer[Index].col, bSelected ? Full : (Full & ~IM_COL32_A_MASK) | (110u << 24))
				        << "the box's colour at every corner; the strip fades the fringes";
			    }
		    });
	}
}
