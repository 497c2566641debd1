/*
 * Pins down the text form of a collision set and the pure helpers around it. Sets go out through
 * SerializeCollisionSet and come back through ParseCollisionSet, where a text must get past JSON
 * syntax, then the version, then the layout of its shapes, and finally the same rules that
 * ValidateCollisionSet applies to sets built in memory. Error sentences are compared in full, so
 * rewording one in the library means changing it here too. The remaining tests call the bounds,
 * asset name and rotation helpers directly. No test touches the disk or shares state with another,
 * so they can run in any order.
 */
#include "KorvoPhysics/CollisionFile.h"

#include "GeometryExpectations.h"
#include "KorvoTest/TestNumbers.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
// A convex that passes validation, so a test that damages one property of it knows which rule
// should answer.
FCollisionConvex MakeCubeConvex(float Half = 0.5f)
{
	return FCollisionConvex{MakeCubeCorners(Half)};
}

// Joins Count copies with commas and leaves none at the end, because a trailing comma would make
// the text invalid JSON and hide the error a test is after. Repeat("7", 3) gives "7,7,7"; a Count
// of 0 gives an empty string.
std::string Repeat(const std::string& Element, int Count)
{
	std::string Text;
	for (int Index = 0; Index < Count; ++Index)
	{
		// The parentheses matter: + binds tighter than ?:, so without them the first pass would
		// append only the empty string and lose one element.
		Text += (Index == 0 ? "" : ",") + Element;
	}
	return Text;
}
} // namespace

TEST(CollisionFileTests, DefaultSetIsWrittenExactly)
{
	// Empty lists are still written, Version is a bare integer, and the text ends in a newline.
	// The reader refuses 1.0 as a version, so the integer form is part of the contract.
	EXPECT_EQ(SerializeCollisionSet(FCollisionSet()), "{\n"
	                                                  "\t\"Boxes\": [],\n"
	                                                  "\t\"Capsules\": [],\n"
	                                                  "\t\"Convexes\": [],\n"
	                                                  "\t\"Spheres\": [],\n"
	                                                  "\t\"Version\": 1\n"
	                                                  "}\n");
}

TEST(CollisionFileTests, ShapesAreWrittenWithSortedKeysOneNumberALine)
{
	FCollisionSet Set;
	// The quaternion constructor takes w first but the file stores x, y, z, w, so the identity
	// quat(1, 0, 0, 0) appears below as 0.0, 0.0, 0.0, 1.0.
	Set.Boxes.push_back(FCollisionBox());
	// Picked for number formatting. 0.1f widened to double prints as 0.10000000149011612, which
	// reads back to the same float; negative zero keeps its sign; and 1e-5f shows the exponent
	// form.
	Set.Spheres.push_back(FCollisionSphere{{0.1f, -0.0f, 1e-5f}, 2.0f});
	EXPECT_EQ(SerializeCollisionSet(Set), "{\n"
	                                      "\t\"Boxes\": [\n"
	                                      "\t\t{\n"
	                                      "\t\t\t\"Center\": [\n"
	                                      "\t\t\t\t0.0,\n"
	                                      "\t\t\t\t0.0,\n"
	                                      "\t\t\t\t0.0\n"
	                                      "\t\t\t],\n"
	                                      "\t\t\t\"HalfExtents\": [\n"
	                                      "\t\t\t\t0.5,\n"
	                                      "\t\t\t\t0.5,\n"
	                                      "\t\t\t\t0.5\n"
	                                      "\t\t\t],\n"
	                                      "\t\t\t\"Rotation\": [\n"
	                                      "\t\t\t\t0.0,\n"
	                                      "\t\t\t\t0.0,\n"
	                                      "\t\t\t\t0.0,\n"
	                                      "\t\t\t\t1.0\n"
	                                      "\t\t\t]\n"
	                                      "\t\t}\n"
	                                      "\t],\n"
	                                      "\t\"Capsules\": [],\n"
	                                      "\t\"Convexes\": [],\n"
	                                      "\t\"Spheres\": [\n"
	                                      "\t\t{\n"
	                                      "\t\t\t\"Center\": [\n"
	                                      "\t\t\t\t0.10000000149011612,\n"
	                                      "\t\t\t\t-0.0,\n"
	                                      "\t\t\t\t9.999999747378752e-06\n"
	                                      "\t\t\t],\n"
	                                      "\t\t\t\"Radius\": 2.0\n"
	                                      "\t\t}\n"
	                                      "\t],\n"
	                                      "\t\"Version\": 1\n"
	                                      "}\n");
}

TEST(CollisionFileTests, WrittenSetsReadBackBitForBit)
{
	// The fixed seed repeats the same generator sequence on each run, so a failure can be
	// reproduced with the same standard library.
	std::mt19937 Random(17);
	std::uniform_real_distribution<float> Value(-100.0f, 100.0f);
	// The lower bound stays above zero because validation refuses zero radii and half extents, and
	// the reader would then reject the whole set.
	std::uniform_real_distribution<float> Size(1e-6f, 10.0f);
	FCollisionSet Set;
	for (int Index = 0; Index < 5; ++Index)
	{
		// These quaternions are deliberately not of unit length. The reader has to hand them back
		// untouched; normalising belongs to placement and would break the equality below.
		Set.Boxes.push_back(FCollisionBox{{Value(Random), Value(Random), Value(Random)},
		                                  glm::quat(Value(Random), Value(Random), Value(Random), Value(Random)),
		                                  {Size(Random), Size(Random), Size(Random)}});
		Set.Spheres.push_back(FCollisionSphere{{Value(Random), Value(Random), Value(Random)}, Size(Random)});
		// The first capsule gets a HalfSegment of 0, the smallest value allowed, so the boundary
		// makes the round trip too.
		Set.Capsules.push_back(FCollisionCapsule{{Value(Random), Value(Random), Value(Random)},
		                                         glm::quat(Value(Random), Value(Random), Value(Random), Value(Random)),
		                                         Size(Random),
		                                         Index == 0 ? 0.0f : Size(Random)});
		Set.Convexes.push_back(FCollisionConvex{MakeRandomPoints(Random, 40, 3.0f)});
	}
	const TResult<FCollisionSet> Read = ParseCollisionSet(SerializeCollisionSet(Set));
	ASSERT_TRUE(Read.bOk) << Read.Error;
	EXPECT_EQ(Read.Value, Set);
	// Comparing the texts adds to the comparison of values: operator== treats 0.0 and -0.0 as
	// equal, while their written forms differ.
	EXPECT_EQ(SerializeCollisionSet(Read.Value), SerializeCollisionSet(Set));
}

TEST(CollisionFileTests, ReaderIsLenientAboutWhatTheObjectHolds)
{
	// "Tint" is no field of a box. Unknown keys are skipped, both inside a shape and at the top
	// level, where "Comment" plays the same part.
	const char* Box = R"({"Center": [1, 2, 3], "HalfExtents": [0.5, 1, 2], "Rotation": [0, 0, 0, 1], "Tint": "red"})";
	const TResult<FCollisionSet> Read = ParseCollisionSet(std::string(R"({"Version": 1, "Boxes": [)") + Box +
	                                                      R"(], "Spheres": 5, "Comment": {"x": []}})");
	ASSERT_TRUE(Read.bOk) << Read.Error;
	ASSERT_EQ(Read.Value.Boxes.size(), 1u);
	EXPECT_EQ(Read.Value.Boxes[0].Center, glm::vec3(1, 2, 3));
	EXPECT_EQ(Read.Value.Boxes[0].HalfExtents, glm::vec3(0.5f, 1, 2));
	EXPECT_TRUE(Read.Value.Spheres.empty()) << "a list that is not an array adds nothing";

	// Version is the one key a file must have. Missing lists read as empty, and white space around
	// the object is accepted.
	const TResult<FCollisionSet> OnlyVersion = ParseCollisionSet(" {\"Version\": 1}\n");
	ASSERT_TRUE(OnlyVersion.bOk);
	EXPECT_TRUE(OnlyVersion.Value.IsEmpty());

	const TResult<FCollisionSet> FlatCapsule = ParseCollisionSet(
	    R"({"Version": 1, "Capsules": [{"Center": [0, 0, 0], "Rotation": [0, 0, 0, 1], "Radius": 1, "HalfSegment": 0}]})");
	EXPECT_TRUE(FlatCapsule.bOk) << "a capsule with HalfSegment 0 is a sphere, and valid";
}

TEST(CollisionFileTests, ReaderRefusesBadFilesWithTheirMessage)
{
	const std::string Vertex = "[0, 0, 0]";
	// A complete, valid convex. Placed before the bad entry 7 in the last case, it shows that a
	// later failure also discards shapes already read.
	const std::string Cube = R"({"Vertices": [[0,0,0],[1,0,0],[0,1,0],[1,1,0],[0,0,1],[1,0,1],[0,1,1],[1,1,1]]})";
	const std::string Sphere = R"({"Center": [0, 0, 0], "Radius": 1})";
	// Ordered by the stage that refuses the text: syntax (comments and trailing text included),
	// version, shape layout, then values. Sentences saying "of the collision file" concern layout;
	// those saying only "of the collision" match the ones ValidateCollisionSet gives. So 257
	// vertices fail as layout while 3 fail in validation. A centre of 1e300 is valid JSON but
	// beyond the range of float, so it is reported as not finite.
	const std::pair<std::string, std::string> Cases[] = {
	    {"", "The collision file is not valid JSON"},
	    {"{\"Version\": 1", "The collision file is not valid JSON"},
	    {"[{\"Version\": 1}]", "The collision file is not valid JSON"},
	    {"{\"Version\": 1} x", "The collision file is not valid JSON"},
	    {"{\"Version\": 1 /* note */}", "The collision file is not valid JSON"},
	    {"{}", "The collision file has no Version 1"},
	    {"{\"Version\": 2}", "The collision file has no Version 1"},
	    {"{\"Version\": \"1\"}", "The collision file has no Version 1"},
	    {"{\"Version\": 1.0}", "The collision file has no Version 1"},
	    {"{\"Version\": 1e0}", "The collision file has no Version 1"},
	    {"{\"Version\": -1}", "The collision file has no Version 1"},
	    {"{\"Version\": 1, \"Boxes\": [5]}", "A box of the collision file is not Center, Rotation and HalfExtents"},
	    {R"({"Version": 1, "Boxes": [{"Center": [0, 0, 0], "Rotation": [0, 0, 1], "HalfExtents": [1, 1, 1]}]})",
	     "A box of the collision file is not Center, Rotation and HalfExtents"},
	    {R"({"Version": 1, "Boxes": [{"Center": [0, 0, 0, 0], "Rotation": [0, 0, 0, 1], "HalfExtents": [1, 1, 1]}]})",
	     "A box of the collision file is not Center, Rotation and HalfExtents"},
	    {R"({"Version": 1, "Boxes": [{"Center": [0, 0, 0], "Rotation": [0, 0, 0, 1]}]})",
	     "A box of the collision file is not Center, Rotation and HalfExtents"},
	    {R"({"Version": 1, "Spheres": [{"Center": [0, "0", 0], "Radius": 1}]})",
	     "A sphere of the collision file is not Center and Radius"},
	    {R"({"Version": 1, "Spheres": [{"Center": [0, 0, 0], "Radius": null}]})",
	     "A sphere of the collision file is not Center and Radius"},
	    {R"({"Version": 1, "Capsules": [{"Center": [0, 0, 0], "Rotation": [0, 0, 0, 1], "Radius": 1}]})",
	     "A capsule of the collision file is not Center, Rotation, Radius and HalfSegment"},
	    {R"({"Version": 1, "Convexes": [{"Points": []}]})",
	     "A convex hull of the collision file has no list of at most 256 Vertices"},
	    {R"({"Version": 1, "Convexes": [{"Vertices": {}}]})",
	     "A convex hull of the collision file has no list of at most 256 Vertices"},
	    {"{\"Version\": 1, \"Convexes\": [{\"Vertices\": [" + Repeat(Vertex, 257) + "]}]}",
	     "A convex hull of the collision file has no list of at most 256 Vertices"},
	    {R"({"Version": 1, "Convexes": [{"Vertices": [[0, 0, 0], [1, 0]]}]})",
	     "A vertex of a convex hull of the collision file is not three numbers"},
	    {R"({"Version": 1, "Spheres": [{"Center": [0, 0, 0], "Radius": 0}]})",
	     "A sphere of the collision has a radius that is not above zero, or a number that is not finite"},
	    {R"({"Version": 1, "Spheres": [{"Center": [1e300, 0, 0], "Radius": 1}]})",
	     "A sphere of the collision has a radius that is not above zero, or a number that is not finite"},
	    {R"({"Version": 1, "Capsules": [{"Center": [0, 0, 0], "Rotation": [0, 0, 0, 1], "Radius": 0, "HalfSegment": 1}]})",
	     "A capsule of the collision has a size that is not valid, or a number that is not finite"},
	    {R"({"Version": 1, "Boxes": [{"Center": [0, 0, 0], "Rotation": [0, 0, 0, 1], "HalfExtents": [1, 0, 1]}]})",
	     "A box of the collision has a size that is not above zero, or a number that is not finite"},
	    {R"({"Version": 1, "Convexes": [{"Vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]]}]})",
	     "A convex hull of the collision has 4 to 256 vertices"},
	    {R"({"Version": 1, "Convexes": [{"Vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]]}]})",
	     "A convex hull of the collision is flat: its vertices do not enclose a volume"},
	    {"{\"Version\": 1, \"Spheres\": [" + Repeat(Sphere, 257) + "]}",
	     "A collision set has at most 256 shapes of each kind"},
	    {"{\"Version\": 1, \"Convexes\": [" + Cube + ", 7]}",
	     "A convex hull of the collision file has no list of at most 256 Vertices"},
	};
	for (const auto& [Text, Message] : Cases)
	{
		// Some texts hold 257 shapes or vertices, so the trace shows just the first 200
		// characters.
		SCOPED_TRACE(Text.substr(0, 200));
		const TResult<FCollisionSet> Read = ParseCollisionSet(Text);
		EXPECT_FALSE(Read.bOk);
		EXPECT_EQ(Read.Error, Message);
		EXPECT_TRUE(Read.Value.IsEmpty()) << "no partial set";
	}
}

TEST(CollisionFileTests, ValidationChecksEachKindInOrder)
{
	// Starts from a valid set with one shape of each kind and applies a single change, so the
	// sentence returned can be traced to that change. The parameter is auto because each lambda
	// passed in has its own type.
	const auto Validate = [](auto Change)
	{
		FCollisionSet Set;
		Set.Boxes.push_back(FCollisionBox());
		Set.Spheres.push_back(FCollisionSphere());
		Set.Capsules.push_back(FCollisionCapsule());
		Set.Convexes.push_back(MakeCubeConvex());
		Change(Set);
		return ValidateCollisionSet(Set);
	};
	// The control case: if the untouched set failed, the refusals below would prove nothing.
	EXPECT_TRUE(Validate([](FCollisionSet&) {}).bOk);
	EXPECT_EQ(Validate([&](FCollisionSet& Set) { Set.Boxes[0].Rotation.w = NaN; }).Error,
	          "A box of the collision has a size that is not above zero, or a number that is not finite");
	EXPECT_EQ(Validate(
	              [&](FCollisionSet& Set)
	              {
		              Set.Spheres[0].Center.x = NaN;
		              Set.Capsules[0].Radius = 0;
	              })
	              .Error,
	          "A sphere of the collision has a radius that is not above zero, or a number that is not finite")
	    << "spheres are checked before capsules";
	// Only a negative half segment is refused; 0 is valid, unlike a radius of 0.
	EXPECT_EQ(Validate([](FCollisionSet& Set) { Set.Capsules[0].HalfSegment = -0.1f; }).Error,
	          "A capsule of the collision has a size that is not valid, or a number that is not finite");
	EXPECT_EQ(Validate([&](FCollisionSet& Set) { Set.Convexes[0].Vertices[2].z = NaN; }).Error,
	          "A convex hull of the collision has a vertex that is not finite");
	// Growing the list keeps the cube's own corners and adds zeros, so the hull still encloses a
	// volume and the count is the one thing wrong.
	EXPECT_EQ(Validate([](FCollisionSet& Set) { Set.Convexes[0].Vertices.resize(257, glm::vec3(0.0f)); }).Error,
	          "A convex hull of the collision has 4 to 256 vertices");
	EXPECT_TRUE(Validate([](FCollisionSet& Set) { Set.Boxes[0].Rotation = glm::quat(0, 0, 0, 0); }).bOk)
	    << "rotations need not be of unit length";

	// The limit applies per kind, not to the total: 4 * 256 = 1024 shapes still pass.
	FCollisionSet Full;
	Full.Boxes.resize(256);
	Full.Spheres.resize(256);
	Full.Capsules.resize(256);
	Full.Convexes.resize(256, MakeCubeConvex());
	EXPECT_TRUE(ValidateCollisionSet(Full).bOk);
	// A default capsule is valid in itself, so the 257th fails by count alone.
	Full.Capsules.emplace_back();
	EXPECT_EQ(ValidateCollisionSet(Full).Error, "A collision set has at most 256 shapes of each kind");
}

TEST(CollisionFileTests, BoundsCoverEveryShape)
{
	// Starting from 7 shows that an empty set really writes both corners instead of leaving the
	// caller's values.
	glm::vec3 Min(7.0f);
	glm::vec3 Max(7.0f);
	GetCollisionSetBounds(FCollisionSet(), Min, Max);
	EXPECT_EQ(Min, glm::vec3(0.0f));
	EXPECT_EQ(Max, glm::vec3(0.0f));

	// Turned 45 degrees about Y, a half extent of 1 reaches cos 45 + sin 45 = 1.414 along X and Z,
	// while Y stays 1.
	FCollisionSet Turned;
	Turned.Boxes.push_back(
	    FCollisionBox{{0, 0, 0}, glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)), glm::vec3(1.0f)});
	GetCollisionSetBounds(Turned, Min, Max);
	EXPECT_TRUE(IsNear(Max, {std::sqrt(2.0f), 1, std::sqrt(2.0f)}, 1e-5f));
	EXPECT_TRUE(IsNear(Min, -Max, 1e-6f));

	// Placement normalises rotations, so the bounds must too: a doubled quaternion covers the
	// same box, and a zero one counts as the identity.
	Turned.Boxes[0].Rotation = Turned.Boxes[0].Rotation * 2.0f;
	GetCollisionSetBounds(Turned, Min, Max);
	EXPECT_TRUE(IsNear(Max, {std::sqrt(2.0f), 1, std::sqrt(2.0f)}, 1e-5f));

	// Different shapes set different sides. The sphere gives X 5 + 1 = 6 and Z 1; the capsule,
	// upright because its zero quaternion counts as the identity, gives Y +-(2 + 0.5) = +-2.5 and
	// X -0.5; the convex gives Z -4.
	FCollisionSet Mixed;
	Mixed.Spheres.push_back(FCollisionSphere{{5, 0, 0}, 1});
	Mixed.Capsules.push_back(FCollisionCapsule{{0, 0, 0}, glm::quat(0, 0, 0, 0), 0.5f, 2});
	Mixed.Convexes.push_back(FCollisionConvex{{{0, 0, -4}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
	GetCollisionSetBounds(Mixed, Min, Max);
	EXPECT_TRUE(IsNear(Min, {-0.5f, -2.5f, -4}, 1e-6f));
	EXPECT_TRUE(IsNear(Max, {6, 2.5f, 1}, 1e-6f));
}

TEST(CollisionFileTests, CollisionAssetNameFollowsTheModelName)
{
	EXPECT_EQ(GetCollisionAssetName(""), "");
	EXPECT_EQ(GetCollisionAssetName("builtin:cube"), "");
	// Only the prefix with its colon marks a built-in model; a plain "builtin" is an ordinary
	// name. As the next case shows, the suffix is added after the model's own extension, not in
	// place of it.
	EXPECT_EQ(GetCollisionAssetName("builtin"), "builtin.collision");
	EXPECT_EQ(GetCollisionAssetName("Models/Crate.glb"), "Models/Crate.glb.collision");
}

TEST(CollisionFileTests, RotationsNormaliseSafely)
{
	EXPECT_EQ(NormalizeCollisionRotation(glm::quat(0, 0, 0, 0)), glm::quat(1, 0, 0, 0));
	const float Inf = std::numeric_limits<float>::infinity();
	EXPECT_EQ(NormalizeCollisionRotation(glm::quat(Inf, 0, 0, 0)), glm::quat(1, 0, 0, 0));
	// The square of 3e38 does not fit in a float, and neither does the length, about 4.24e38.
	// Taken in double, 3e38 / 4.24e38 gives 0.7071 for w and z.
	const glm::quat Huge = NormalizeCollisionRotation(glm::quat(3e38f, 0, 0, 3e38f));
	EXPECT_NEAR(Huge.w, std::sqrt(0.5f), 1e-6f) << "huge components do not overflow";
	EXPECT_NEAR(Huge.x, 0.0f, 1e-6f);
	EXPECT_NEAR(Huge.z, std::sqrt(0.5f), 1e-6f);
}

TEST(CollisionFileTests, HostileTextsAreAnsweredWithTheirSentence)
{
	struct FCase
	{
		std::string Text;
		std::string Message;
	};
	// Size is the point here: 100000 repeats of one key must still lead to the version check,
	// brackets nested 100000 deep must be refused although they balance, and an oversized vertex
	// list must get the ordinary sentence about its limit. A parser that recursed once per level
	// without a bound could exhaust the stack on the second text.
	const FCase Cases[] = {
	    {"{" + Repeat(R"("Boxes":5)", 100000) + R"(,"Version":2})", "The collision file has no Version 1"},
	    {std::string(100000, '[') + std::string(100000, ']'), "The collision file is not valid JSON"},
	    {R"({"Version":1,"Convexes":[{"Vertices":[)" + Repeat("[0,0,0]", 100000) + "]}]}",
	     "A convex hull of the collision file has no list of at most 256 Vertices"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<FCollisionSet> Parsed = ParseCollisionSet(Case.Text);
		// Only the first 40 characters go into a failure message, since the texts run to hundreds
		// of thousands.
		EXPECT_FALSE(Parsed) << Case.Text.substr(0, 40);
		EXPECT_EQ(Parsed.Error, Case.Message) << Case.Text.substr(0, 40);
	}
}
