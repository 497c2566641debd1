/*
 * Builds small glTF documents in memory, edits them as JSON and checks how the loader turns their
 * node list into parents, children, roots and transforms. One four-node tree is the base for the
 * tests here. The accepting tests load it, as it stands or after a lambda has edited it, and read
 * the resulting model. The refusing test gives a table of edits to a shared helper, pairing each
 * with the error message it must produce. Those messages name the place in the document, so they
 * also fix which check speaks first when an edit breaks several rules.
 */
#include "GltfTestFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;

namespace
{
using FCase = FGltfErrorCase;

// Node 0 draws the triangle and has children 1 and 2; node 3 stands alone.
json MakeTreeDocument()
{
	// The nodes replace those of the triangle document, while its mesh stays available as mesh 0.
	// The children of node 0 make node 3 the other parentless node.
	json Document = MakeTriangleDocument();
	Document["nodes"] = {{{"mesh", 0}, {"children", {1, 2}}}, {{"name", "A"}}, {{"name", "B"}}, {{"name", "C"}}};
	return Document;
}
} // namespace

TEST(GltfNodeTests, ParentsChildrenAndRootsFollowTheDocument)
{
	const TResult<FImportedModel> Result = LoadDocumentForTest(MakeTreeDocument());
	ASSERT_TRUE(Result) << Result.Error;
	const FImportedModel& Model = Result.Value;
	ASSERT_EQ(Model.Nodes.size(), 4u);
	EXPECT_EQ(Model.Nodes[0].Children, (std::vector<std::int32_t>{1, 2}));
	// The document stores children but no parents, so the loader has to derive the parent index by
	// inverting the children lists. A root gets -1.
	EXPECT_EQ(Model.Nodes[2].Parent, 0);
	EXPECT_EQ(Model.Nodes[3].Parent, -1);
	EXPECT_EQ(Model.RootNodes, (std::vector<std::int32_t>{0, 3})) << "without scenes every parentless node is a root";

	const TResult<FImportedModel> Scene = LoadChangedDocument(MakeTreeDocument(),
	                                                          [](json& D)
	                                                          {
		                                                          D["scenes"] = {{{"nodes", {3}}}, {{"nodes", {0, 3}}}};
		                                                          // Picks the second scene. Had the loader taken scene
		                                                          // 0 instead, the roots would be 3 alone.
		                                                          D["scene"] = 1;
	                                                          });
	ASSERT_TRUE(Scene) << Scene.Error;
	EXPECT_EQ(Scene.Value.RootNodes, (std::vector<std::int32_t>{0, 3}));
	EXPECT_EQ(Scene.Value.Nodes.size(), 4u);

	const TResult<FImportedModel> FirstScene = LoadChangedDocument(MakeTreeDocument(),
	                                                               [](json& D) {
		                                                               // The edit adds a scene without setting a scene
		                                                               // index, and the roots come from that first scene.
		                                                               // Node 0 has no parent either but is left out, since
		                                                               // a scene overrides the rule that parentless nodes
		                                                               // are roots.
		                                                               D["scenes"] = {{{"nodes", {3}}}};
	                                                               });
	EXPECT_EQ(FirstScene.Value.RootNodes, (std::vector<std::int32_t>{3}));
	// A scene that lists no nodes gives no roots. The loader does not fall back to the parentless
	// nodes once a scene exists.
	const TResult<FImportedModel> Empty =
	    LoadChangedDocument(MakeTreeDocument(), [](json& D) { D["scenes"] = {json::object()}; });
	EXPECT_TRUE(Empty.Value.RootNodes.empty());

	const TResult<FImportedModel> NoNodes = LoadChangedDocument(MakeTreeDocument(),
	                                                            [](json& D)
	                                                            {
		                                                            // A document without nodes is still valid. The
		                                                            // scene's list has to be empty too, because any
		                                                            // index in it would name a node that does not exist.
		                                                            D.erase("nodes");
		                                                            D["scenes"] = {{{"nodes", json::array()}}};
	                                                            });
	ASSERT_TRUE(NoNodes) << NoNodes.Error;
	EXPECT_TRUE(NoNodes.Value.Nodes.empty());
}

TEST(GltfNodeTests, TransformsAreReadFromEitherForm)
{
	const TResult<FImportedModel> Result =
	    LoadChangedDocument(MakeTreeDocument(),
	                        [](json& D)
	                        {
		                        D["nodes"][1]["translation"] = {1, 2, 3};
		                        // glTF orders a quaternion x, y, z, w, while the glm constructor
		                        // used below takes w first. The length is off by 0.0005, which is
		                        // accepted and scaled back to 1; the refusal table shows that
		                        // 1.002 is too far.
		                        D["nodes"][1]["rotation"] = {0, 0, 0, 1.0005};
		                        // A scale of zero flattens the node along X but is legal, and it
		                        // must come through unchanged.
		                        D["nodes"][1]["scale"] = {0, 1, 1};
		                        // The numbers run column by column, so 5, 6, 7 in the last column
		                        // are the translation. The first column mirrors X, and the
		                        // decomposition must report that as a scale of -1 on X, not as a
		                        // rotation.
		                        D["nodes"][2]["matrix"] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
	                        });
	ASSERT_TRUE(Result) << Result.Error;
	const FDecomposedTransform& Trs = Result.Value.Nodes[1].Transform;
	EXPECT_EQ(Trs.Translation, glm::vec3(1, 2, 3));
	EXPECT_EQ(Trs.Rotation, glm::quat(1, 0, 0, 0)) << "the rotation is stored normalised";
	EXPECT_EQ(Trs.Scale, glm::vec3(0, 1, 1));
	const FDecomposedTransform& FromMatrix = Result.Value.Nodes[2].Transform;
	EXPECT_EQ(FromMatrix.Translation, glm::vec3(5, 6, 7));
	EXPECT_EQ(FromMatrix.Scale, glm::vec3(-1, 1, 1));
}

// Each row needs an unedited tree to start from: the first one turns node 3 into a number, which
// later rows could not index by key. The index limits follow from the base document, which has one
// mesh and nodes 0 to 3, so mesh 1 and node 4 are the first that do not exist.
TEST(GltfNodeTests, RefusesHierarchiesThatAreNotAForest)
{
	ExpectGltfErrors(MakeTreeDocument(),
	                 {
	                     {"node text", [](json& D) { D["nodes"][3] = 3; }, "nodes[3]: expected an object"},
	                     {"missing mesh", [](json& D) { D["nodes"][3]["mesh"] = 1; },
	                      "nodes[3].mesh: index 1 does not exist (there are 1)"},
	                     {"children object", [](json& D) { D["nodes"][3]["children"] = json::object(); },
	                      "nodes[3].children: expected an array"},
	                     {"missing child", [](json& D) { D["nodes"][3]["children"] = {4}; },
	                      "nodes[3].children: node 4 does not exist"},
	                     {"two parents", [](json& D) { D["nodes"][1]["children"] = {2}; },
	                      "nodes[1].children: node 2 has more than one parent or is its own parent"},
	                     {"own parent", [](json& D) { D["nodes"][3]["children"] = {3}; },
	                      "nodes[3].children: node 3 has more than one parent or is its own parent"},
	                     {"two-node cycle",
	                      [](json& D)
	                      {
		                      // Makes 3 the parent of 1 and 1 the parent of 3. No node has two
		                      // parents and node 0 is still a root, so neither of those facts
		                      // rules out a cycle; it takes a check of its own.
		                      D["nodes"][3]["children"] = {1};
		                      // Node 0 must let go of node 1, which would otherwise have two
		                      // parents and fail with that message instead.
		                      D["nodes"][0]["children"] = {2};
		                      D["nodes"][1]["children"] = {3};
	                      },
	                      "nodes: the node hierarchy contains a cycle"},
	                     {"three-node ring",
	                      [](json& D)
	                      {
		                      D["nodes"][0]["children"] = {1};
		                      D["nodes"][1]["children"] = {2};
		                      D["nodes"][2]["children"] = {3};
		                      // Closes the ring 1, 2, 3 while node 0 also points at node 1. The
		                      // second parent of node 1 is reported before the cycle is.
		                      D["nodes"][3]["children"] = {1};
	                      },
	                      "nodes[3].children: node 1 has more than one parent or is its own parent"},
	                     {"scene index",
	                      [](json& D)
	                      {
		                      D["scenes"] = {{{"nodes", {0}}}, {{"nodes", {3}}}};
		                      // Two scenes have indices 0 and 1, so 2 is just past the end.
		                      D["scene"] = 2;
	                      },
	                      "root.scene: index 2 does not exist (there are 2)"},
	                     {"scene nodes object",
	                      [](json& D) {
		                      D["scenes"] = {{{"nodes", json::object()}}};
	                      },
	                      "scenes[].nodes: expected an array"},
	                     {"scene node text",
	                      [](json& D) {
		                      D["scenes"] = {{{"nodes", {"0"}}}};
	                      },
	                      "scenes[].nodes: expected a non-negative integer"},
	                     {"scene missing node",
	                      [](json& D) {
		                      D["scenes"] = {{{"nodes", {4}}}};
	                      },
	                      "scenes[].nodes: node 4 does not exist"},
	                     {"scene child root",
	                      [](json& D) {
		                      // Node 1 already hangs below node 0. A scene may list parentless
		                      // nodes only, or the node would be reached by two routes.
		                      D["scenes"] = {{{"nodes", {1}}}};
	                      },
	                      "scenes[].nodes: node 1 is a child of another node"},
	                     {"scene root twice",
	                      [](json& D) {
		                      D["scenes"] = {{{"nodes", {0, 3, 0}}}};
	                      },
	                      "scenes[].nodes: node 0 is listed twice"},
	                     {"unit quaternion",
	                      [](json& D) {
		                      D["nodes"][3]["rotation"] = {0, 0, 0, 1.002};
	                      },
	                      "nodes[3].rotation: must be a unit quaternion"},
	                     {"zero quaternion",
	                      [](json& D) {
		                      // A quaternion of length zero cannot be normalised, so it has to be
		                      // refused before that step.
		                      D["nodes"][3]["rotation"] = {0, 0, 0, 0};
	                      },
	                      "nodes[3].rotation: must be a unit quaternion"},
	                     {"short translation",
	                      [](json& D) {
		                      D["nodes"][3]["translation"] = {0, 0};
	                      },
	                      "nodes[3].translation: expected an array of 3 numbers"},
	                     {"twelve matrix numbers", [](json& D) { D["nodes"][3]["matrix"] = std::vector<int>(12, 0); },
	                      "nodes[3].matrix: expected an array of 16 numbers"},
	                     {"both forms",
	                      [](json& D)
	                      {
		                      // One number is also too short for a matrix. The expected message
		                      // shows that mixing the two forms is reported before the length is
		                      // checked.
		                      D["nodes"][3]["matrix"] = {1};
		                      D["nodes"][3]["scale"] = {1, 1, 1};
	                      },
	                      "nodes[3]: a node cannot have both a matrix and translation, rotation or scale"},
	                     {"projective matrix",
	                      [](json& D) { D["nodes"][3]["matrix"] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2}; },
	                      "nodes[3].matrix: The matrix is not affine (its last row must be 0 0 0 1)"},
	                     {"matrix text",
	                      [](json& D) { D["nodes"][3]["matrix"] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, "x", 1}; },
	                      "nodes[3].matrix: expected a number"},
	                 });
}
