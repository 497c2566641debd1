/*
 * Checks how the viewport turns a mouse ray into a picked entity and a click into a selection.
 * Rays go first straight into the box intersection, then through a pick scene that is refreshed
 * from a session before each pick, so distance, tie and staleness rules are tested apart. Bounds
 * come from a stub lookup keyed by asset name, which keeps model files out of it. Click rules are
 * tested last on bare entity lists, with no session at all.
 */
#include "KorvoEditorUi/Viewport/ViewportPicking.h"

#include "KorvoEditorUi/Session/EditorSession.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// Every model is the unit box around its origin, except "wide" (4 units on x) and "none".
bool PickingBounds(std::string_view Asset, glm::vec3& OutMin, glm::vec3& OutMax)
{
	// A false return leaves both outputs unwritten, as for a model whose bounds can't be found.
	if (Asset == "none")
	{
		return false;
	}
	const glm::vec3 Half = Asset == "wide" ? glm::vec3(2.0f, 0.5f, 0.5f) : glm::vec3(0.5f);
	OutMin = -Half;
	OutMax = Half;
	return true;
}

// Builds the entity through the session's commands and then calls MarkChanged itself, because a
// pick scene decides from the session's change counter whether its boxes are stale.
FEntity AddModel(FEditorSession& Session, const glm::vec3& Position, const char* Asset = "builtin:cube")
{
	const FEntity Entity = Session.CreateCube().Value;
	EXPECT_TRUE(Session.Commands.SetField(Entity, "Transform", "Position", FFieldValue(Position)));
	EXPECT_TRUE(Session.Commands.SetField(Entity, "Model", "Asset", FFieldValue(std::string(Asset))));
	Session.MarkChanged();
	return Entity;
}

FRay RayFrom(const glm::vec3& Origin, const glm::vec3& Direction)
{
	FRay Ray;
	Ray.Origin = Origin;
	Ray.Direction = glm::normalize(Direction);
	return Ray;
}

// Refreshes before picking, so a test can edit the session between two calls and reuse the same
// scene. That reuse is what exposes a refresh that keeps old boxes.
FEntity Pick(FPickScene& Scene, const FEditorSession& Session, const FRay& Ray)
{
	RefreshPickScene(Scene, Session, PickingBounds);
	return PickModel(Scene, Ray);
}
} // namespace

TEST(ViewportPickingTests, RayEntersTransformedBoxesAtTheRightDistance)
{
	struct FCase
	{
		const char* Name;
		glm::mat4 Matrix;
		FRay Ray;
		bool bHit;
		float Distance;
	};
	const glm::mat4 Identity(1.0f);
	const glm::mat4 Moved = glm::translate(Identity, glm::vec3(0, 0, -5));
	// The scale is applied before the move, so the centre stays at z = -5 while the half size
	// grows from 0.5 to 1: the ray enters at 4.
	const glm::mat4 Scaled = glm::scale(Moved, glm::vec3(2.0f));
	// At 45 degrees a vertical edge points at the ray. It stands half a diagonal, sqrt(0.5) or
	// about 0.707, before the centre, so the entry is at about 4.293.
	const glm::mat4 Turned = glm::rotate(Moved, 0.7853982f, glm::vec3(0, 1, 0));
	const FCase Cases[] = {
	    {"straight on", Moved, RayFrom({0, 0, 0}, {0, 0, -1}), true, 4.5f},
	    {"scaled twice", Scaled, RayFrom({0, 0, 0}, {0, 0, -1}), true, 4.0f},
	    {"turned 45 degrees shows its edge", Turned, RayFrom({0, 0, 0}, {0, 0, -1}), true, 5.0f - std::sqrt(0.5f)},
	    {"beside the box", Moved, RayFrom({2, 0, 0}, {0, 0, -1}), false, 0.0f},
	    {"behind the ray", Moved, RayFrom({0, 0, 0}, {0, 0, 1}), false, 0.0f},
	    {"starting inside", Identity, RayFrom({0.1f, 0, 0}, {1, 0, 0}), true, 0.0f},
	    {"parallel outside the slab", Moved, RayFrom({0, 3, 0}, {0, 0, -1}), false, 0.0f},
	    {"flattened matrix", glm::scale(Moved, glm::vec3(1, 0, 1)), RayFrom({0, 0, 0}, {0, 0, -1}), false, 0.0f},
	};
	for (const FCase& Case : Cases)
	{
		float Distance = -1.0f;
		const bool bHit =
		    RayIntersectTransformedBox(Case.Ray, Case.Matrix, glm::vec3(-0.5f), glm::vec3(0.5f), Distance);
		EXPECT_EQ(bHit, Case.bHit) << Case.Name;
		// Distance is compared for hits only; a miss makes no promise about it.
		if (Case.bHit)
		{
			EXPECT_NEAR(Distance, Case.Distance, 1e-4f) << Case.Name;
		}
	}
	float Unused = 0.0f;
	glm::mat4 Broken(1.0f);
	// An infinite element can't be inverted into a usable local ray, so the answer has to be a
	// miss.
	Broken[0][0] = std::numeric_limits<float>::infinity();
	EXPECT_FALSE(
	    RayIntersectTransformedBox(RayFrom({0, 0, 0}, {0, 0, -1}), Broken, glm::vec3(-1), glm::vec3(1), Unused));
}

TEST(ViewportPickingTests, NearestBoxWinsAndTheLowerIdWinsTies)
{
	FEditorSession Session;
	const FEntity Far = AddModel(Session, {0, 0, -10});
	const FEntity Near = AddModel(Session, {0, 0, -5});
	const FEntity Twin = AddModel(Session, {0, 0, -5});
	// Its front face would be 1.5 units away, nearer than the others, so a model without bounds
	// that still got a box would win the first pick.
	const FEntity Unresolved = AddModel(Session, {0, 0, -2}, "none");
	FPickScene Scene;
	EXPECT_EQ(Pick(Scene, Session, RayFrom({0, 0, 0}, {0, 0, -1})), Near) << "the lower id of two equal boxes";
	// From the other side the order flips: Far's face is 9.5 units away and Near's 14.5.
	EXPECT_EQ(Pick(Scene, Session, RayFrom({0, 0, -20}, {0, 0, 1})), Far);
	EXPECT_TRUE(Pick(Scene, Session, RayFrom({0, 5, 0}, {0, 0, -1})).IsNull());
	// The ray starts inside both Near and Twin, so both are hit at distance 0 and the lower id
	// decides again.
	EXPECT_EQ(Pick(Scene, Session, RayFrom({0, 0, -5}, {1, 0, 0})), Near) << "a camera inside a box picks it";
	(void)Twin;
	(void)Unresolved;
}

TEST(ViewportPickingTests, PickSceneFollowsEditsThroughTheChangeCounter)
{
	FEditorSession Session;
	const FEntity Box = AddModel(Session, {0, 0, -5});
	FPickScene Scene;
	const FRay Ahead = RayFrom({0, 0, 0}, {0, 0, -1});
	EXPECT_EQ(Pick(Scene, Session, Ahead), Box);
	ASSERT_TRUE(Session.SetField(Box, "Transform", "Position", FFieldValue(glm::vec3(10, 0, -5)), false));
	EXPECT_TRUE(Pick(Scene, Session, Ahead).IsNull()) << "a recorded move rebuilds the boxes";
	ASSERT_TRUE(Session.Undo());
	EXPECT_EQ(Pick(Scene, Session, Ahead), Box) << "undo moves the counter too";
	ASSERT_TRUE(Session.SetField(Box, "Model", "Asset", FFieldValue(std::string("wide")), false));
	// At x = 1.8 the ray passes inside the wide box's half width of 2 but far outside the 0.5 of
	// the old one, so stale bounds would miss.
	EXPECT_EQ(Pick(Scene, Session, RayFrom({1.8f, 0, 0}, {0, 0, -1})), Box) << "a new asset brings its own bounds";
}

TEST(ViewportPickingTests, ClickRulesFollowTheModifiers)
{
	const FEntity A{1, 0};
	const FEntity B{2, 0};
	const FEntity None;
	struct FCase
	{
		const char* Name;
		std::vector<FEntity> Before;
		FEntity Picked;
		// The cases below fill this in the order shift, ctrl, cmd.
		FSelectionModifiers Modifiers;
		std::vector<FEntity> After;
	};
	const FCase Cases[] = {
	    {"plain click replaces", {A}, B, {}, {B}},
	    {"plain click on nothing clears", {A, B}, None, {}, {}},
	    {"shift adds", {A}, B, {true, false, false}, {A, B}},
	    {"shift removes every copy", {A, B, A}, A, {true, false, false}, {B}},
	    {"ctrl toggles", {A, B}, B, {false, true, false}, {A}},
	    {"cmd toggles", {A}, B, {false, false, true}, {A, B}},
	    {"shift on nothing keeps", {A, B}, None, {true, false, false}, {A, B}},
	    {"ctrl on nothing keeps", {A}, None, {false, true, false}, {A}},
	};
	for (const FCase& Case : Cases)
	{
		FEditorSelection Selection;
		Selection.Entities = Case.Before;
		ApplyClickSelection(Selection, Case.Picked, Case.Modifiers);
		EXPECT_EQ(Selection.Entities, Case.After) << Case.Name;
	}
	EXPECT_TRUE(IsClickDistance({10, 10}, {13, 10})) << "a 3-point wobble is still a click";
	EXPECT_FALSE(IsClickDistance({10, 10}, {14, 10})) << "4 points is a drag";
}
