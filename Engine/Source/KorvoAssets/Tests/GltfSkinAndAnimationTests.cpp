/*
 * Checks how skins and animation clips are imported from a small skinned document built in memory.
 * The accepting tests read joints, inverse bind matrices, channels and keys from the loaded model.
 * The refusing tests pass tables of single edits with the exact message each must cause, which
 * also pins down the order of the loader's checks. The last test builds a new buffer for each
 * case, because key times live in binary data and cannot be changed by editing the JSON alone.
 */
#include "GltfTestFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;

namespace
{
using FCase = FGltfErrorCase;
} // namespace

TEST(GltfSkinTests, SkinsMapJointsToNodesWithOneMatrixEach)
{
	const TResult<FImportedModel> Result = LoadDocumentForTest(MakeSkinnedDocument());
	ASSERT_TRUE(Result) << Result.Error;
	ASSERT_EQ(Result.Value.Skins.size(), 1u);
	const FSkin& Skin = Result.Value.Skins[0];
	EXPECT_EQ(Skin.Name, "Legs");
	// Joints hold node indices in the order of the skin's own list, and the matrices below follow
	// the same order.
	EXPECT_EQ(Skin.Joints, (std::vector<std::int32_t>{1, 2}));
	ASSERT_EQ(Skin.InverseBindMatrices.size(), 2u);
	EXPECT_EQ(Skin.InverseBindMatrices[0], glm::mat4(1.0f));
	EXPECT_EQ(Skin.InverseBindMatrices[1][3][1], -2.0f) << "element 13 is column 3, row 1";

	// The matrices are optional. When they are left out, each of the two joints gets an identity
	// matrix, so the list still has one entry per joint.
	const TResult<FImportedModel> Identity =
	    LoadChangedDocument(MakeSkinnedDocument(), [](json& D) { D["skins"][0].erase("inverseBindMatrices"); });
	ASSERT_TRUE(Identity) << Identity.Error;
	EXPECT_EQ(Identity.Value.Skins[0].InverseBindMatrices, std::vector<glm::mat4>(2, glm::mat4(1.0f)));
}

// Some rows break more than one rule and so depend on the order of checks. The 65537 joints are
// all node 0, yet the count is reported rather than the repetition. A skin index is also checked
// on node 1, which draws no mesh, so a bad reference is not overlooked because it would have no
// effect.
TEST(GltfSkinTests, RefusesSkinsThatCannotDriveTheirMeshes)
{
	ExpectGltfErrors(
	    MakeSkinnedDocument(),
	    {
	        {"skin text", [](json& D) { D["skins"][0] = 1; }, "skins[0]: expected an object"},
	        {"empty joints", [](json& D) { D["skins"][0]["joints"] = json::array(); },
	         "skins[0]: joints must be a non-empty array"},
	        {"joints object", [](json& D) { D["skins"][0]["joints"] = json::object(); },
	         "skins[0]: joints must be a non-empty array"},
	        {"too many joints", [](json& D) { D["skins"][0]["joints"] = std::vector<int>(65537, 0); },
	         "skins[0]: has 65537 joints, but at most 65536 are supported"},
	        {"missing joint",
	         [](json& D) {
		         D["skins"][0]["joints"] = {1, 5};
	         },
	         "skins[0].joints: node 5 does not exist"},
	        {"joint twice",
	         [](json& D) {
		         // Three joints also disagree with the two matrices, but the joint list is checked
		         // before the counts are compared.
		         D["skins"][0]["joints"] = {2, 1, 2};
	         },
	         "skins[0].joints: node 2 is listed twice"},
	        {"joint text",
	         [](json& D) {
		         D["skins"][0]["joints"] = {1, "2"};
	         },
	         "skins[0].joints: expected a non-negative integer"},
	        {"matrix count", [](json& D) { D["skins"][0]["joints"] = {1}; },
	         "skins[0]: has 1 joints but 2 inverse bind matrices"},
	        {"matrix width", [](json& D) { D["skins"][0]["inverseBindMatrices"] = 3; },
	         "skins[0].inverseBindMatrices: accessor 3 must have 16 components per element"},
	        {"missing matrix accessor", [](json& D) { D["skins"][0]["inverseBindMatrices"] = 40; },
	         "skins[0].inverseBindMatrices: accessor 40 does not exist"},
	        {"missing skin", [](json& D) { D["nodes"][0]["skin"] = 5; }, "nodes[0]: skin 5 does not exist"},
	        {"missing skin without mesh", [](json& D) { D["nodes"][1]["skin"] = 5; },
	         "nodes[1]: skin 5 does not exist"},
	        {"mesh without joints",
	         [](json& D)
	         {
		         // Node 0 keeps its skin while the mesh loses both attributes. Node and mesh are
		         // each well formed; it is their combination that is refused.
		         D["meshes"][0]["primitives"][0]["attributes"].erase("JOINTS_0");
		         D["meshes"][0]["primitives"][0]["attributes"].erase("WEIGHTS_0");
	         },
	         "nodes[0]: the node has a skin, but its mesh has no JOINTS_0 and WEIGHTS_0"},
	        {"joint past the skin",
	         [](json& D)
	         {
		         // With one joint the valid joint number is 0, and a vertex that uses 1 points
		         // past the skin.
		         D["skins"][0]["joints"] = {1};
		         // The matrices have to go as well. Two of them with one joint would fail earlier,
		         // with the message of the matrix count row.
		         D["skins"][0].erase("inverseBindMatrices");
	         },
	         "nodes[0]: a vertex uses joint 1, but the skin has 1 joints"},
	    });
}

TEST(GltfAnimationTests, ChannelsKeepTheirKeysAsStored)
{
	const TResult<FImportedModel> Result = LoadDocumentForTest(MakeSkinnedDocument());
	ASSERT_TRUE(Result) << Result.Error;
	ASSERT_EQ(Result.Value.Animations.size(), 1u);
	const FAnimationClip& Clip = Result.Value.Animations[0];
	EXPECT_EQ(Clip.Name, "Walk");
	// The duration equals the last key time in the list below.
	EXPECT_EQ(Clip.Duration, 1.0f);
	ASSERT_EQ(Clip.Channels.size(), 2u);
	const FAnimationChannel& Move = Clip.Channels[0];
	EXPECT_EQ(Move.NodeIndex, 2);
	EXPECT_EQ(Move.Path, EAnimationPath::Translation);
	EXPECT_EQ(Move.Interpolation, EAnimationInterpolation::Linear);
	EXPECT_EQ(Move.Times, (std::vector<float>{0, 0.5f, 1}));
	// The three translation numbers are padded to four with w = 0, so that all paths can share one
	// value type.
	EXPECT_EQ(Move.Values[2], glm::vec4(2, 4, 6, 0));
	const FAnimationChannel& Turn = Clip.Channels[1];
	EXPECT_EQ(Turn.Path, EAnimationPath::Rotation);
	EXPECT_EQ(Turn.Interpolation, EAnimationInterpolation::Step);
	// This is z = 1 and w = 0, a half turn about Z. The order differs from the glm::quat
	// constructor, which takes w first, so code that builds a quaternion from a key must reorder
	// the parts.
	EXPECT_EQ(Turn.Values[1], glm::vec4(0, 0, 1, 0)) << "rotation keys stay as stored, x y z w";
}

TEST(GltfAnimationTests, UnusableChannelsAreSkippedAndClipsNamed)
{
	const TResult<FImportedModel> Result = LoadChangedDocument(
	    MakeSkinnedDocument(),
	    [](json& D)
	    {
		    D["animations"][0]["name"] = "";
		    // A channel that drives weights is skipped without an error. An unknown path such as
		    // "matrix" is refused instead, as the next test shows.
		    D["animations"][0]["channels"][0]["target"]["path"] = "weights";
		    // A target without a node has nothing to move and is skipped as well. A node index
		    // that does not exist is an error.
		    D["animations"][0]["channels"][1]["target"].erase("node");
		    // The second clip has no name and reuses accessors 5 and 6, the times and values of
		    // the first clip's first sampler.
		    D["animations"].push_back({{"samplers", {{{"input", 5}, {"output", 6}}}},
		                               {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "scale"}}}}}}});
	    });
	ASSERT_TRUE(Result) << Result.Error;
	ASSERT_EQ(Result.Value.Animations.size(), 2u);
	EXPECT_EQ(Result.Value.Animations[0].Name, "Animation0");
	// A clip that loses all its channels stays in the list with a duration of zero. Dropping it
	// would shift the clips behind it, and the generated name Animation1 matches the position in
	// the list.
	EXPECT_TRUE(Result.Value.Animations[0].Channels.empty());
	EXPECT_EQ(Result.Value.Animations[0].Duration, 0.0f);
	EXPECT_EQ(Result.Value.Animations[1].Name, "Animation1");
	EXPECT_EQ(Result.Value.Animations[1].Channels[0].Path, EAnimationPath::Scale);
}

// The limits come from the base document: nodes 0 to 2 and samplers 0 and 1 exist. The width of
// the output follows the target path, so accessor 6 with three components suits a translation but
// not a rotation. Names of interpolation modes are case-sensitive.
TEST(GltfAnimationTests, RefusesChannelsItCannotPlay)
{
	const std::string Sampler = "animations[0].samplers[0]";
	ExpectGltfErrors(
	    MakeSkinnedDocument(),
	    {
	        {"animation text", [](json& D) { D["animations"][0] = 1; }, "animations[0]: expected an object"},
	        {"no samplers", [](json& D) { D["animations"][0].erase("samplers"); },
	         "animations[0]: samplers and channels must be arrays"},
	        {"no target", [](json& D) { D["animations"][0]["channels"][0].erase("target"); },
	         "animations[0].channels[0]: needs a target"},
	        {"no path", [](json& D) { D["animations"][0]["channels"][0]["target"].erase("path"); },
	         "animations[0].channels[0]: target.path is missing"},
	        {"matrix path", [](json& D) { D["animations"][0]["channels"][0]["target"]["path"] = "matrix"; },
	         "animations[0].channels[0]: target.path 'matrix' is not supported"},
	        {"missing node", [](json& D) { D["animations"][0]["channels"][0]["target"]["node"] = 3; },
	         "animations[0].channels[0]: target.node 3 does not exist"},
	        {"node text", [](json& D) { D["animations"][0]["channels"][0]["target"]["node"] = "2"; },
	         "animations[0].channels[0].target.node: expected a non-negative integer"},
	        {"no sampler", [](json& D) { D["animations"][0]["channels"][0].erase("sampler"); },
	         "animations[0].channels[0]: sampler is missing"},
	        {"missing sampler", [](json& D) { D["animations"][0]["channels"][0]["sampler"] = 2; },
	         "animations[0].channels[0]: sampler 2 does not exist"},
	        {"no output", [](json& D) { D["animations"][0]["samplers"][0].erase("output"); },
	         Sampler + ": input and output are required"},
	        {"cubic", [](json& D) { D["animations"][0]["samplers"][0]["interpolation"] = "CUBICSPLINE"; },
	         Sampler + ": CUBICSPLINE interpolation is not supported"},
	        {"lower-case step", [](json& D) { D["animations"][0]["samplers"][0]["interpolation"] = "step"; },
	         Sampler + ": interpolation must be LINEAR or STEP"},
	        {"both indices malformed",
	         [](json& D)
	         {
		         // Both indices are wrong on purpose: the message must name the input, whichever
		         // other fault is present, so that the result does not depend on evaluation order.
		         D["animations"][0]["samplers"][0]["input"] = -1;
		         D["animations"][0]["samplers"][0]["output"] = -1;
	         },
	         Sampler + ".input: expected a non-negative integer"},
	        {"vector times", [](json& D) { D["animations"][0]["samplers"][0]["input"] = 6; },
	         Sampler + ": accessor 6 must have 1 components per element"},
	        {"rotation as vec3", [](json& D) { D["animations"][0]["samplers"][1]["output"] = 6; },
	         "animations[0].samplers[1]: accessor 6 must have 4 components per element"},
	        {"normalised times",
	         [](json& D)
	         {
		         // Normalised integers can stand for fractions elsewhere in glTF, but key times
		         // have to be stored as floats.
		         D["accessors"][5]["componentType"] = 5123;
		         D["accessors"][5]["normalized"] = true;
	         },
	         Sampler + ": accessor 5 must hold floats"},
	        {"value count", [](json& D) { D["accessors"][6]["count"] = 2; },
	         Sampler + ": has 3 key times but 2 values"},
	    });
}

TEST(GltfAnimationTests, KeyTimesMustIncrease)
{
	struct FTimes
	{
		std::vector<float> Times;
		bool bOk;
	};
	// A first key at exactly 0 is accepted, although the message says positive. Equal neighbours
	// fail because the step between them would have no length, and -0.1 fails although that list
	// does increase.
	const FTimes Cases[] = {
	    {{0, 0.5f, 1}, true}, {{0, 0.5f, 0.5f}, false}, {{-0.1f, 0, 1}, false}, {{0.2f, 0.1f, 1}, false}};
	for (const FTimes& Case : Cases)
	{
		json Document = MakeSkinnedDocument();
		FGltfBufferBuilder Builder;
		// The samplers below count on this order of calls: times become accessor 0, the
		// translations 1 and the rotations 2.
		Builder.Add(Case.Times, 5126, "SCALAR", 1);
		// Every case has three keys, so the values need 3 * 3 = 9 floats here and 3 * 4 = 12 for
		// the rotations, which are identity quaternions. Matching counts leave the times as the
		// one thing that can fail.
		Builder.Add(std::vector<float>(9, 0.0f), 5126, "VEC3", 3);
		Builder.Add(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, 5126, "VEC4", 4);
		Builder.WriteInto(Document);
		// Skins and meshes still hold accessor numbers from the old buffer, which now mean other
		// data or nothing, so they are removed.
		Document.erase("skins");
		Document.erase("meshes");
		// The old node 0 refers to the removed mesh and skin. Three bare nodes replace the list,
		// which keeps node 2, the target of the first channel, in range.
		Document["nodes"] = {json::object(), json::object(), json::object()};
		// Both samplers share the times, so both would fail; the error names sampler 0.
		Document["animations"][0]["samplers"] = {{{"input", 0}, {"output", 1}}, {{"input", 0}, {"output", 2}}};
		const TResult<FImportedModel> Result = LoadDocumentForTest(Document);
		EXPECT_EQ(bool(Result), Case.bOk) << Result.Error;
		if (!Case.bOk)
		{
			EXPECT_EQ(Result.Error,
			          "animations[0].samplers[0]: key times must be positive and increase from one key to the next");
		}
	}
}
