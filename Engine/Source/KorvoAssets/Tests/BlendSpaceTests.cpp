/*
 * Checks blend spaces from sampling to storage: weights for a point, the validation messages, the
 * JSON round trip, and lookup and clamping. Two builders supply valid spaces, a line of samples on
 * y = 0 and a unit square, and each test changes a copy to break one thing. Error texts are
 * compared word for word, so rewording a message in the library means changing it here too.
 * Samples are referred to by their index in the list, which makes the order in which the builders
 * add them part of the expectations.
 */
#include "KorvoAssets/BlendSpace.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace
{
// Clip names count from 0 ("Clip0", "Clip1"), while the validation messages count samples from 1,
// so the second sample is reported as "Sample 2 ('Clip1')". The dimensions and axes keep their
// defaults, which the tests below rely on being one dimension and 0 to 1.
FBlendSpace MakeLine(std::vector<float> Xs)
{
	FBlendSpace Space;
	Space.Name = "Move";
	for (std::size_t Index = 0; Index < Xs.size(); ++Index)
	{
		Space.Samples.push_back(FBlendSample{"Clip" + std::to_string(Index), glm::vec2(Xs[Index], 0.0f)});
	}
	return Space;
}

// The corners are listed with x running fastest, so index 1 is (1, 0) and index 2 is (0, 1).
FBlendSpace MakeSquare()
{
	FBlendSpace Space;
	Space.Name = "Strafe";
	Space.Dimensions = 2;
	Space.Samples = {{"A", {0, 0}}, {"B", {1, 0}}, {"C", {0, 1}}, {"D", {1, 1}}};
	return Space;
}

// Compares entry by entry, so the order of the weights counts as well. The size check is an ASSERT
// because the loop indexes both lists; it leaves only this helper, and the calling test goes on.
void ExpectWeights(const std::vector<FBlendWeight>& Actual, const std::vector<FBlendWeight>& Expected)
{
	ASSERT_EQ(Actual.size(), Expected.size());
	for (std::size_t Index = 0; Index < Actual.size(); ++Index)
	{
		EXPECT_EQ(Actual[Index].Sample, Expected[Index].Sample);
		EXPECT_NEAR(Actual[Index].Weight, Expected[Index].Weight, 1e-6f);
	}
}
} // namespace

TEST(BlendSpaceTests, WeightsInterpolateBetweenNeighbouringSamples)
{
	EXPECT_TRUE(ComputeBlendWeights(MakeLine({}), {0.5f, 0}).empty());
	// The y of 9 plays no part in a one-dimensional space. At x = 0.25 the nearer sample gets 1 -
	// 0.25 = 0.75.
	ExpectWeights(ComputeBlendWeights(MakeLine({0, 1}), {0.25f, 9}), {{0, 0.75f}, {1, 0.25f}});
	// Outside the axis the point is clamped to the end, and the sample that would get weight 0 is
	// left out of the list instead of being returned with 0.
	ExpectWeights(ComputeBlendWeights(MakeLine({0, 1}), {2, 0}), {{1, 1.0f}});
	// A NaN parameter lands on the axis minimum, so no NaN reaches the weights.
	ExpectWeights(ComputeBlendWeights(MakeLine({0, 1}), {NaN, 0}), {{0, 1.0f}});
	// Only the two neighbours take part: 0.25 lies halfway between 0 and 0.5, and the sample at 1
	// is absent.
	ExpectWeights(ComputeBlendWeights(MakeLine({0, 0.5f, 1}), {0.25f, 0}), {{0, 0.5f}, {1, 0.5f}});
	ExpectWeights(ComputeBlendWeights(MakeLine({0.7f}), {0.1f, 0}), {{0, 1.0f}});
	ExpectWeights(ComputeBlendWeights(MakeSquare(), {0.5f, 0.5f}), {{0, 0.25f}, {1, 0.25f}, {2, 0.25f}, {3, 0.25f}});
	// On the lower edge the square behaves like a line between A and B; C and D drop out.
	ExpectWeights(ComputeBlendWeights(MakeSquare(), {0.25f, 0}), {{0, 0.75f}, {1, 0.25f}});
	// Two samples on the same point share its weight equally, where a plain interpolation would
	// divide by a distance of 0.
	ExpectWeights(ComputeBlendWeights(MakeLine({0.5f, 0.5f, 1}), {0.5f, 0}), {{0, 0.5f}, {1, 0.5f}});

	// An axis whose maximum equals its minimum, or lies below it, gives no weights at all, even
	// though the space has samples.
	FBlendSpace Flat = MakeLine({0, 1});
	Flat.Max.x = 0.0f;
	EXPECT_TRUE(ComputeBlendWeights(Flat, {0, 0}).empty());
	FBlendSpace Upside = MakeSquare();
	Upside.Min.y = 2.0f;
	EXPECT_TRUE(ComputeBlendWeights(Upside, {0, 0}).empty());
}

TEST(BlendSpaceTests, ValidationNamesTheFirstBrokenRule)
{
	// Takes the space by value and returns the changed copy, so each table row starts from a fresh
	// valid space.
	auto With = [](FBlendSpace Space, auto Change)
	{
		Change(Space);
		return Space;
	};
	struct FCase
	{
		FBlendSpace Space;
		std::string Error;
	};
	// 65 samples, one more than allowed, spread from 0/64 to 64/64. They are distinct and inside
	// the axis, so the count is the only rule they break.
	std::vector<FBlendSample> Many;
	for (int Index = 0; Index < 65; ++Index)
	{
		Many.push_back({"Clip", {static_cast<float>(Index) / 64.0f, 0}});
	}
	// An empty error means the space is valid, which includes a named space without samples. In
	// one dimension a sample may have a y of 500, but a NaN y is still refused, both in a sample
	// and in an axis limit. Points 1e-6 apart on an axis of length 1 count as the same point,
	// while points 5e-6 apart on an axis of length 0.001 do not.
	const FCase Cases[] = {
	    {With(FBlendSpace{}, [](FBlendSpace& S) { S.Name = "Empty"; }), ""},
	    {MakeSquare(), ""},
	    {FBlendSpace{}, "A blend space needs a name"},
	    {With(MakeLine({0}), [](FBlendSpace& S) { S.Name = std::string(129, 'n'); }),
	     "A blend space name can have at most 128 characters"},
	    {With(MakeLine({0}), [](FBlendSpace& S) { S.Name = "a\x01"; }),
	     "A blend space name may not contain control characters"},
	    {With(MakeLine({0}), [](FBlendSpace& S) { S.Dimensions = 3; }), "A blend space has 1 or 2 dimensions"},
	    {With(MakeLine({0}), [](FBlendSpace& S) { S.Max.x = 0; }),
	     "The axes of a blend space need a minimum below the maximum"},
	    {With(MakeLine({0}), [](FBlendSpace& S) { S.Min.y = NaN; }),
	     "The axes of a blend space need a minimum below the maximum"},
	    {With(MakeSquare(), [](FBlendSpace& S) { S.Min.y = 2; }),
	     "The axes of a blend space need a minimum below the maximum"},
	    {With(MakeLine({0}), [](FBlendSpace& S) { S.Length = 0; }),
	     "The length of a blend space must be more than 0 seconds"},
	    {With(MakeLine({0}), [Many](FBlendSpace& S) { S.Samples = Many; }),
	     "A blend space can have at most 64 samples"},
	    {With(MakeLine({0}), [](FBlendSpace& S) { S.Samples[0].Clip.clear(); }), "Sample 1 has no animation"},
	    {With(MakeLine({0, 2}), [](FBlendSpace&) {}), "Sample 2 ('Clip1') is outside the axes"},
	    {With(MakeLine({0}), [](FBlendSpace& S) { S.Samples[0].Point.y = 500; }), ""},
	    {With(MakeLine({0}), [](FBlendSpace& S) { S.Samples[0].Point.y = NaN; }),
	     "Sample 1 ('Clip0') is outside the axes"},
	    {MakeLine({0.3f, 0.300001f}), "Samples 1 and 2 are on the same point"},
	    {With(MakeLine({0.0001f, 0.000105f}), [](FBlendSpace& S) { S.Max.x = 0.001f; }), ""},
	};
	for (const FCase& Case : Cases)
	{
		const FStatus Status = ValidateBlendSpace(Case.Space);
		EXPECT_EQ(bool(Status), Case.Error.empty()) << Case.Error;
		EXPECT_EQ(Status.Error, Case.Error);
	}
	// Exactly 64 samples are still accepted, which pins the limit from the other side.
	std::vector<FBlendSample> Sixty(Many.begin(), Many.begin() + 64);
	EXPECT_TRUE(ValidateBlendSpace(With(MakeLine({}), [&Sixty](FBlendSpace& S) { S.Samples = Sixty; })));
}

TEST(BlendSpaceTests, WritingOneDimensionDropsTheYAxis)
{
	FBlendSpace Line = MakeLine({0, 0.5f});
	// The three y values differ from the defaults, so that their loss in the written text can be
	// seen after reading it back.
	Line.AxisYName = "Lean";
	Line.Min.y = -3;
	Line.Samples[1].Point.y = 7;
	const FOrderedJson Written = SerializeBlendSpaces({Line, MakeSquare()});
	// The whole text is compared, so the order of the keys is part of the format. The first space
	// has neither "AxisY" nor a "Y" in its samples.
	EXPECT_EQ(Written.dump(),
	          R"([{"Name":"Move","Dimensions":1,"Length":1.0,"AxisX":{"Name":"Speed","Min":0.0,"Max":1.0},)"
	          R"("Samples":[{"Clip":"Clip0","X":0.0},{"Clip":"Clip1","X":0.5}]},)"
	          R"({"Name":"Strafe","Dimensions":2,"Length":1.0,"AxisX":{"Name":"Speed","Min":0.0,"Max":1.0},)"
	          R"("AxisY":{"Name":"Direction","Min":0.0,"Max":1.0},"Samples":[{"Clip":"A","X":0.0,"Y":0.0},)"
	          R"({"Clip":"B","X":1.0,"Y":0.0},{"Clip":"C","X":0.0,"Y":1.0},{"Clip":"D","X":1.0,"Y":1.0}]}])");
	const TResult<std::vector<FBlendSpace>> Read = ParseBlendSpaces(Written);
	ASSERT_TRUE(Read) << Read.Error;
	ASSERT_EQ(Read.Value.size(), 2u);
	// What was not written comes back as the default: "Lean" becomes "Direction", -3 becomes 0 and
	// 7 becomes 0.
	EXPECT_EQ(Read.Value[0].AxisYName, "Direction");
	EXPECT_EQ(Read.Value[0].Min.y, 0.0f);
	EXPECT_EQ(Read.Value[0].Samples[1].Point.y, 0.0f);
	EXPECT_TRUE(AreBlendSpacesEqual(Read.Value[1], MakeSquare()));
	// The comparison does not ignore the y side of a one-dimensional space, so a line with changed
	// y values is no longer equal to itself after a round trip.
	EXPECT_FALSE(AreBlendSpacesEqual(Read.Value[0], Line));
	EXPECT_EQ(SerializeBlendSpaces({}).dump(), "[]");
}

TEST(BlendSpaceTests, ReadingRefusesWrongTypesWithTheBlendSpacesLabel)
{
	struct FCase
	{
		const char* Text;
		const char* Error;
	};
	// Duplicate names are reported before the rest of the second entry is read, as its wrong
	// 'Dimensions' goes unmentioned. 2.0 is refused because the value must be a JSON integer, and
	// 1e39 because it exceeds the largest float, about 3.4e38. Dimensions of 3 pass the type check
	// and fail in validation, whose message then follows the label of the space.
	const FCase Cases[] = {
	    {R"({})", "'BlendSpaces' must be a list"},
	    {R"([1])", "Every blend space must be an object"},
	    {R"([{"Name":3}])", "Blend space: 'Name' must be text"},
	    {R"([{"Name":"Move","Samples":[{"Clip":"A"}]},{"Name":"Move","Dimensions":"x"}])",
	     "Two blend spaces are named 'Move'"},
	    {R"([{"Name":"Move","Dimensions":2.0}])", "Blend space 'Move': 'Dimensions' must be 1 or 2"},
	    {R"([{"Name":"Move","Dimensions":3}])", "Blend space 'Move': A blend space has 1 or 2 dimensions"},
	    {R"([{"Dimensions":1}])", "Blend space '(no name)': A blend space needs a name"},
	    {R"([{"Name":"Move","Length":"1"}])", "Blend space 'Move': 'Length' must be a number"},
	    {R"([{"Name":"Move","Length":1e39}])", "Blend space 'Move': 'Length' must be a number"},
	    {R"([{"Name":"Move","AxisX":[]}])", "Blend space 'Move': 'AxisX' must be an object"},
	    {R"([{"Name":"Move","AxisY":{"Name":1}}])", "Blend space 'Move': 'Name' must be text"},
	    {R"([{"Name":"Move","AxisX":{"Min":"0"}}])", "Blend space 'Move': 'AxisX.Min' must be a number"},
	    {R"([{"Name":"Move","Samples":{}}])", "Blend space 'Move': 'Samples' must be a list"},
	    {R"([{"Name":"Move","Samples":[{"Clip":1}]}])",
	     "Blend space 'Move': every sample must be an object with a 'Clip'"},
	    {R"([{"Name":"Move","Samples":[{"X":0}]}])", "Blend space 'Move': Sample 1 has no animation"},
	    {R"([{"Name":"Move","Samples":[{"Clip":"A","Y":"up"}]}])",
	     "Blend space 'Move': 'Y' of a sample must be a number"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<std::vector<FBlendSpace>> Result = ParseBlendSpaces(FOrderedJson::parse(Case.Text));
		EXPECT_FALSE(Result) << Case.Text;
		EXPECT_EQ(Result.Error, Case.Error) << Case.Text;
	}
	// Two unnamed spaces are reported for the missing name, not as duplicates of each other.
	const TResult<std::vector<FBlendSpace>> Unnamed = ParseBlendSpaces(FOrderedJson::parse(R"([{}, {}])"));
	EXPECT_EQ(Unnamed.Error, "Blend space '(no name)': A blend space needs a name");
}

TEST(BlendSpaceTests, FindTakesTheFirstExactName)
{
	// "Strafe" stands at 0 and 2, so the result shows that the search stops at the first match.
	const std::vector<FBlendSpace> Spaces = {MakeSquare(), MakeLine({0}), MakeSquare()};
	EXPECT_EQ(FindBlendSpace(Spaces, "Strafe"), 0);
	EXPECT_EQ(FindBlendSpace(Spaces, "Move"), 1);
	EXPECT_EQ(FindBlendSpace(Spaces, "move"), -1);
	// In one dimension y is set to 0, not clamped to the axis maximum of 1: (5, 5) becomes (1, 0).
	const glm::vec2 Clamped = ClampBlendParameters(MakeLine({0}), {5, 5});
	EXPECT_EQ(Clamped, glm::vec2(1, 0));
}
