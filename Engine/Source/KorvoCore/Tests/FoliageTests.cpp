/*
 * Checks foliage from its stored text to the values used for drawing it. Copies are kept as base64
 * text of 32-byte records; decoding repairs or refuses them, and a cache shares one decoded list
 * among equal texts until pruning drops it. CollectFoliageWorlds turns a list into matrices,
 * culling and fading by distance and stopping at a cap, while further functions pick animation
 * variants, times and wind codes. The cache is tested both as a local object and through
 * process-wide functions, and the test of the latter clears that shared state before and after
 * itself.
 */
#include "KorvoCore/Foliage.h"

#include "KorvoCore/Base64Text.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TestNumbers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <thread>

namespace
{

// X equals the index, so lists of different lengths encode to different texts and a changed order
// shows up.
std::vector<FFoliageInstance> MakeInstances(std::size_t Count)
{
	std::vector<FFoliageInstance> Instances(Count);
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		Instances[Index].Position = glm::vec3(static_cast<float>(Index), 0.5f, -2.0f);
		Instances[Index].Scale = 1.5f;
	}
	return Instances;
}

// Raw records, so a test can put any number in any field.
std::string EncodeRecords(const std::vector<std::array<float, 8>>& Records)
{
	// Each float is written lowest byte first, whatever the byte order of the machine. The eight
	// floats are position, rotation as x, y, z, w, and then scale, which makes 32 bytes.
	std::vector<std::uint8_t> Bytes;
	for (const auto& Record : Records)
	{
		for (const float Value : Record)
		{
			const auto Bits = std::bit_cast<std::uint32_t>(Value);
			for (int Shift = 0; Shift < 32; Shift += 8)
			{
				Bytes.push_back(static_cast<std::uint8_t>(Bits >> Shift));
			}
		}
	}
	return EncodeBase64Text(Bytes);
}

FFoliageComponent WithInstances(std::string Text)
{
	FFoliageComponent Component;
	Component.Instances = std::move(Text);
	return Component;
}
} // namespace

TEST(FoliageTests, SanitisingClampsSwapsAndKeepsText)
{
	FFoliageComponent Component;
	// Minimum and maximum are given in reverse order; the pair is swapped, not collapsed to one
	// value.
	Component.ScaleMin = 2.0f;
	Component.ScaleMax = 1.0f;
	Component.ZOffsetMin = 5.0f;
	Component.ZOffsetMax = -5.0f;
	Component.AnimationVariants = 0;
	Component.WindStrength = 80.0f;
	Component.Density = NaN;
	Component.CollisionHeight = 0.0f;
	Component.Mesh = "Models/Grass.glb";
	FFoliageComponent Sanitised = SanitizeFoliage(Component);
	EXPECT_EQ(Sanitised.ScaleMin, 1.0f);
	EXPECT_EQ(Sanitised.ScaleMax, 2.0f);
	EXPECT_EQ(Sanitised.ZOffsetMin, -5.0f);
	EXPECT_EQ(Sanitised.ZOffsetMax, 5.0f);
	EXPECT_EQ(Sanitised.AnimationVariants, 1);
	// 51 is the strength at which the wind level reaches its top: GetFoliageWindLevel uses 5 steps
	// per unit, and 51 * 5 = 255.
	EXPECT_EQ(Sanitised.WindStrength, 51.0f);
	EXPECT_EQ(Sanitised.Density, 10.0f);
	EXPECT_EQ(Sanitised.CollisionHeight, 0.02f);
	EXPECT_EQ(Sanitised.Mesh, "Models/Grass.glb");
	Component.AnimationVariants = 12;
	EXPECT_EQ(SanitizeFoliage(Component).AnimationVariants, 8);
}

TEST(FoliageTests, InstancesRoundTripThroughTheirText)
{
	std::vector<FFoliageInstance> Instances = MakeInstances(5);
	Instances[2].Rotation = glm::normalize(glm::quat(0.5f, 0.5f, -0.5f, 0.5f));
	const std::string Text = EncodeFoliageInstances(Instances);
	// Five records are 160 bytes. Base64 turns each started group of 3 bytes into 4 characters, so
	// 54 groups give 216, and the single byte in the last group causes the two padding signs.
	EXPECT_EQ(Text.size(), 216u);
	EXPECT_TRUE(Text.ends_with("=="));
	EXPECT_EQ(GetFoliageInstanceCount(Text), 5u);
	const TResult<std::vector<FFoliageInstance>> Decoded = DecodeFoliageInstances(Text);
	ASSERT_TRUE(Decoded) << Decoded.Error;
	ASSERT_EQ(Decoded.Value.size(), 5u);
	for (std::size_t Index = 0; Index < 5; ++Index)
	{
		EXPECT_EQ(Decoded.Value[Index].Position, Instances[Index].Position);
		EXPECT_EQ(Decoded.Value[Index].Scale, 1.5f);
	}
	EXPECT_NEAR(Decoded.Value[2].Rotation.w, 0.5f, 1e-6f);
	EXPECT_NEAR(Decoded.Value[2].Rotation.z, 0.5f, 1e-6f);
	EXPECT_TRUE(DecodeFoliageInstances("").Value.empty());

	// The point at X 1 is scaled to 1.5 and then moved by the copy's X of 1, giving 2.5. Moving
	// before scaling would give 3.
	const glm::mat4 World = GetFoliageInstanceMatrix(Instances[1]);
	EXPECT_EQ(glm::vec3(World * glm::vec4(1, 0, 0, 1)), glm::vec3(2.5f, 0.5f, -2.0f));
}

TEST(FoliageTests, DecodingRepairsOrRefusesRecords)
{
	// The first record has a rotation of length zero, which cannot be normalised and becomes the
	// identity, and a scale of 1000 cut to 100. The second has a valid axis but w 2, and a scale
	// of 0 raised to 0.01.
	const TResult<std::vector<FFoliageInstance>> Repaired =
	    DecodeFoliageInstances(EncodeRecords({{1, 2, 3, 0, 0, 0, 0, 1000}, {0, 0, 0, 0, 0, 0, 2, 0}}));
	ASSERT_TRUE(Repaired) << Repaired.Error;
	EXPECT_EQ(Repaired.Value[0].Scale, 100.0f);
	EXPECT_EQ(Repaired.Value[0].Rotation, glm::quat(1, 0, 0, 0));
	EXPECT_EQ(Repaired.Value[1].Scale, 0.01f);
	EXPECT_EQ(Repaired.Value[1].Rotation, glm::quat(1, 0, 0, 0)) << "w 2 normalised";

	struct FCase
	{
		std::string Text;
		const char* Error;
	};
	// Unlike an odd scale or rotation, a NaN or infinite number refuses the whole text. The error
	// gives the index of the bad copy counted from 0, so the third record is copy 2.
	const FCase Cases[] = {
	    {"Zm9v", "the foliage instances hold 3 bytes, which is not a whole number of copies (32 bytes each)"},
	    {"Zm9", "the foliage instances are not valid base64 text"},
	    {EncodeRecords({{0, 0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 0, 1, 1}, {0, 0, NaN, 0, 0, 0, 1, 1}}),
	     "copy 2 of the foliage has a number that is not a number"},
	    {EncodeRecords({{0, 0, 0, 0, 0, 0, 1, std::numeric_limits<float>::infinity()}}),
	     "copy 0 of the foliage has a number that is not a number"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(DecodeFoliageInstances(Case.Text).Error, Case.Error);
	}
	// Counting has no error to return, so text that cannot be decoded counts as 0, just like empty
	// text.
	EXPECT_EQ(GetFoliageInstanceCount("Zm9v"), 0u);
	EXPECT_EQ(GetFoliageInstanceCount("Zm9"), 0u);
	EXPECT_EQ(GetFoliageInstanceCount(""), 0u);
}

TEST(FoliageTests, TheCacheDecodesEachTextOnceAndReportsBrokenTextOnce)
{
	FFoliageInstanceCache Cache;
	const FFoliageComponent Component = WithInstances(EncodeFoliageInstances(MakeInstances(3)));
	const FSharedFoliageInstances First = Cache.Acquire(Component);
	EXPECT_EQ(First->size(), 3u);
	// Compares the pointers, not the contents: a second component with the same text must get the
	// very same list.
	EXPECT_EQ(Cache.Acquire(WithInstances(Component.Instances)), First) << "equal texts share one list";

	FLogCapture Log;
	const FFoliageComponent Broken = WithInstances("Zm9v");
	// Broken text is cached as an empty list. Because it is acquired again before every prune, its
	// entry survives all five frames, and the warning is logged once and not per frame.
	for (int Frame = 0; Frame < 5; ++Frame)
	{
		EXPECT_TRUE(Cache.Acquire(Broken)->empty());
		Cache.Prune();
	}
	const std::vector<FCapturedLine> Lines = Log.Take();
	ASSERT_EQ(Lines.size(), 1u);
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
	EXPECT_EQ(Lines[0].Category, "Scene");
	EXPECT_EQ(Lines[0].Message, "the foliage instances hold 3 bytes, which is not a whole number of copies (32 bytes "
	                            "each); the foliage is not drawn");
}

TEST(FoliageTests, PruningDropsListsUnusedSinceTheLastPrune)
{
	FFoliageInstanceCache Cache;
	const FFoliageComponent Kept = WithInstances(EncodeFoliageInstances(MakeInstances(1)));
	const FFoliageComponent Dropped = WithInstances(EncodeFoliageInstances(MakeInstances(2)));
	const FSharedFoliageInstances Held = Cache.Acquire(Dropped);
	Cache.Acquire(Kept);
	// A prune keeps the entries acquired since the one before it and starts a new period. Both
	// lists survive here; Dropped goes at the next prune because only Kept is acquired in between.
	Cache.Prune();
	EXPECT_EQ(Cache.GetEntryCount(), 2u) << "both were used before the first prune";
	Cache.Acquire(Kept);
	Cache.Prune();
	EXPECT_EQ(Cache.GetEntryCount(), 1u);
	EXPECT_EQ(Held->size(), 2u) << "a holder keeps its list after the prune";
	// Held still owns the old list, so its address cannot be reused and the unequal pointers prove
	// a new decode.
	EXPECT_NE(Cache.Acquire(Dropped), Held) << "the dropped text is decoded again";
	Cache.Clear();
	EXPECT_EQ(Cache.GetEntryCount(), 0u);
}

// Two texts with one key must not share a list. The test cache's hash sends every text to
// one key.
TEST(FoliageTests, TextsWithTheSameKeyKeepTheirOwnLists)
{
	// With a constant hash, a lookup that trusted the key alone would hand the one-copy list to
	// the four-copy text. The third Acquire checks that adding the second text did not replace the
	// first.
	FFoliageInstanceCache Cache([](std::string_view) { return std::uint64_t{7}; });
	const FFoliageComponent One = WithInstances(EncodeFoliageInstances(MakeInstances(1)));
	const FFoliageComponent Four = WithInstances(EncodeFoliageInstances(MakeInstances(4)));
	EXPECT_EQ(Cache.Acquire(One)->size(), 1u);
	EXPECT_EQ(Cache.Acquire(Four)->size(), 4u);
	EXPECT_EQ(Cache.Acquire(One)->size(), 1u);
	EXPECT_EQ(Cache.GetEntryCount(), 2u);
	// Both entries were used, so this prune removes neither; it only starts a new period. After
	// the next one, just the unused text is gone although both have the same key.
	Cache.Prune();
	Cache.Acquire(Four);
	Cache.Prune();
	EXPECT_EQ(Cache.GetEntryCount(), 1u);
	EXPECT_EQ(Cache.Acquire(Four)->size(), 4u);
}

TEST(FoliageTests, TheSharedCacheServesManyThreads)
{
	// The shared cache outlives a single test, so it is emptied before and after to keep entries
	// from crossing over.
	ClearFoliageCache();
	std::vector<FFoliageComponent> Components;
	for (std::size_t Count = 1; Count <= 6; ++Count)
	{
		Components.push_back(WithInstances(EncodeFoliageInstances(MakeInstances(Count))));
	}
	// One slot per thread, so the counters need no lock. They are read after every thread has been
	// joined.
	std::vector<int> Failures(6, 0);
	std::vector<std::thread> Threads;
	for (std::size_t Thread = 0; Thread < 6; ++Thread)
	{
		// Thread is captured by value because the loop changes it while the threads run.
		// Components is captured by reference and is not changed after the first thread starts.
		Threads.emplace_back(
		    [&, Thread]
		    {
			    for (std::size_t Round = 0; Round < 300; ++Round)
			    {
				    // The offset makes threads ask for different texts at the same round. The text
				    // at index Which holds Which + 1 copies, so a wrong list is noticed by its
				    // size.
				    const std::size_t Which = (Round + Thread) % 6;
				    const FSharedFoliageInstances Instances = AcquireFoliageInstances(Components[Which]);
				    if (Instances == nullptr || Instances->size() != Which + 1)
				    {
					    ++Failures[Thread];
				    }
				    // Pruning runs while other threads acquire and read. A list must stay usable
				    // through the pointer a thread holds, even when its entry is dropped
				    // meanwhile.
				    if (Thread == 0 && Round % 7 == 0)
				    {
					    PruneFoliageCache();
				    }
			    }
		    });
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	EXPECT_EQ(Failures, std::vector<int>(6, 0));
	ClearFoliageCache();
}

TEST(FoliageTests, FadeShrinksCopiesBeforeTheCullDistance)
{
	EXPECT_EQ(GetFoliageFadeScale(100.0f, 150.0f, 15.0f), 1.0f);
	// The fade is a smooth curve, not a straight line. Halfway, (150 - 142.5) / 15 = 0.5 gives 0.5
	// either way, but at 149.9 the fraction t = 0.0067 gives 3t² - 2t³, about 0.00013.
	EXPECT_EQ(GetFoliageFadeScale(142.5f, 150.0f, 15.0f), 0.5f);
	EXPECT_EQ(GetFoliageFadeScale(150.0f, 150.0f, 15.0f), 0.0f);
	EXPECT_NEAR(GetFoliageFadeScale(149.9f, 150.0f, 15.0f), 0.00013f, 0.00001f);
	EXPECT_EQ(GetFoliageFadeScale(5000.0f, 0.0f, 15.0f), 1.0f) << "no cull distance";
	EXPECT_EQ(GetFoliageFadeScale(10.0f, 150.0f, NaN), 1.0f);
	// The fade length is limited to the cull distance: 400 becomes 100, and (100 - 50) / 100 =
	// 0.5.
	EXPECT_EQ(GetFoliageFadeScale(50.0f, 100.0f, 400.0f), 0.5f)
	    << "a fade longer than the distance starts at the viewer";
}

TEST(FoliageTests, CollectingWorldsCullsFadesAndKeepsOrder)
{
	FFoliageComponent Component;
	std::vector<FFoliageInstance> Instances(4);
	Instances[0].Position = {100.0f, 0, 0};
	Instances[1].Position = {142.5f, 0, 0};
	Instances[2].Position = {150.0f, 0, 0};
	Instances[3].Position = {149.9f, 0, 0};
	const glm::vec3 Viewer(0.0f);
	// Starts with three stale matrices to show that the output is replaced, not appended to.
	std::vector<glm::mat4> Worlds(3);
	// The copy at 150 is culled, and so is the one at 149.9, whose fade scale is above zero but
	// tiny. Culled copies do not count as left out, hence the 0; that number is for copies beyond
	// the cap.
	EXPECT_EQ(CollectFoliageWorlds(Component, Instances, &Viewer, Worlds), 0u);
	ASSERT_EQ(Worlds.size(), 2u);
	EXPECT_EQ(Worlds[0][0][0], 1.0f);
	// glm matrices are indexed by column first, so [3][0] is the X of the translation and [0][0]
	// the X scale.
	EXPECT_EQ(Worlds[0][3][0], 100.0f);
	EXPECT_EQ(Worlds[1][0][0], 0.5f) << "half faded, half the scale";
	CollectFoliageWorlds(Component, Instances, nullptr, Worlds);
	EXPECT_EQ(Worlds.size(), 4u) << "without a viewer nothing is culled";
}

TEST(FoliageTests, CopiesBeyondTheCapAreCountedAndReportedOncePerEntity)
{
	FFoliageComponent Component;
	Component.Mesh = "Models/Grass.glb";
	Component.CullDistance = 0.0f;
	// All copies are default ones and there is no viewer, so the cap alone decides how many are
	// left out.
	const std::vector<FFoliageInstance> Instances(FoliageMaxDrawnCopies + 25);
	std::vector<glm::mat4> Worlds;
	const std::size_t LeftOut = CollectFoliageWorlds(Component, Instances, nullptr, Worlds);
	EXPECT_EQ(Worlds.size(), FoliageMaxDrawnCopies);
	EXPECT_EQ(LeftOut, 25u);

	FLogCapture Log;
	FFoliageCapReports Reports;
	// A count of 0 logs nothing. Entity 4 reports in three frames but gets one line, and entity 5
	// still gets its own, so the memory is per entity.
	Reports.Report(FEntity{3, 0}, Component, 0);
	for (int Frame = 0; Frame < 3; ++Frame)
	{
		Reports.Report(FEntity{4, 1}, Component, LeftOut);
	}
	Reports.Report(FEntity{5, 0}, Component, 1);
	EXPECT_THAT(Log.TakeMessages(),
	            ::testing::ElementsAre("Entity 4 draws only 20000 copies of its foliage 'Models/Grass.glb'; 25 more "
	                                   "are not drawn",
	                                   "Entity 5 draws only 20000 copies of its foliage 'Models/Grass.glb'; 1 more are "
	                                   "not drawn"));
}

TEST(FoliageTests, AnimationVariantsAndTimes)
{
	const glm::vec3 Position(1.25f, 7.0f, -3.5f);
	const std::uint32_t X = std::bit_cast<std::uint32_t>(1.25f);
	const std::uint32_t Z = std::bit_cast<std::uint32_t>(-3.5f);
	// Repeats the hash from the bits of X and Z, leaving out Y. Unsigned arithmetic wraps, so the
	// result is the same everywhere. A changed hash would give placed copies other variants, and
	// this check would fail.
	std::uint32_t H = (X * 0x9E3779B1u) ^ ((Z + 0x7F4A7C15u) * 0x85EBCA6Bu);
	H ^= H >> 15;
	H *= 0x2C1B3C6Du;
	H ^= H >> 13;
	EXPECT_EQ(GetFoliageAnimationVariant(Position, 5), H % 5);
	EXPECT_EQ(GetFoliageAnimationVariant(Position, 0), 0u);
	EXPECT_EQ(GetFoliageAnimationVariant(Position + glm::vec3(0, 9, 0), 8), GetFoliageAnimationVariant(Position, 8))
	    << "height does not change the variant";

	EXPECT_FLOAT_EQ(GetFoliageAnimationTime(1.0, 1.0f, 2.0f, 1, 4), 1.5f);
	EXPECT_FLOAT_EQ(GetFoliageAnimationTime(3.0, 1.0f, 2.0f, 2, 4), 0.0f);
	EXPECT_FLOAT_EQ(GetFoliageAnimationTime(3.0, -1.0f, 2.0f, 1, 4), 0.5f) << "negative speed stands still";
	// A duration of zero or NaN cannot be wrapped into, so the time is 0.
	EXPECT_EQ(GetFoliageAnimationTime(3.0, 1.0f, 0.0f, 1, 4), 0.0f);
	EXPECT_EQ(GetFoliageAnimationTime(3.0, 1.0f, NaN, 1, 4), 0.0f);
}

TEST(FoliageTests, WindCodesAndDrawFlags)
{
	EXPECT_EQ(GetFoliageWindLevel(8.0f), 40u);
	EXPECT_EQ(GetFoliageWindLevel(60.0f), 255u);
	EXPECT_EQ(GetFoliageWindLevel(0.0f), 0u);
	EXPECT_EQ(GetFoliageWindLevel(NaN), 0u);
	// Height codes count tenths and are rounded: 1.25 gives 12.5 and so 13. The lowest code is 1,
	// never 0, since the sway divides by this reference height.
	EXPECT_EQ(GetFoliageWindHeightCode(0.04f), 1u);
	EXPECT_EQ(GetFoliageWindHeightCode(1.25f), 13u);
	EXPECT_EQ(GetFoliageWindHeightCode(-2.0f), 1u);
	EXPECT_EQ(GetFoliageWindHeightCode(100.0f), 255u);

	// The first value takes the low byte, the wind level the middle one and the height code the
	// high one: 3 + 40 * 256 + 13 * 65536 = 862211. Three full bytes make 2^24 - 1, which a float
	// still holds exactly; a fourth byte would lose low bits.
	EXPECT_EQ(PackDrawFlags(3, 40, 13), 862211.0f);
	EXPECT_EQ(PackDrawFlags(0, 0, 0), 0.0f);
	EXPECT_EQ(PackDrawFlags(999, 300, 256), 16777215.0f) << "each field caps at 255";

	// Level 255 at the reference height: 255 * 0.002 * reference * 1 * swing.
	const float Swing = 0.7f * std::sin(2.0f) + 0.3f * std::sin(2.3f * 2.0f + 1.7f);
	// Height code 10 means a reference height of 1, so at height 1 the weight is 1 and the reach
	// is 255 * 0.002 = 0.51.
	EXPECT_FLOAT_EQ(GetFoliageWindSway(255, 10, 1.0f, 0.0f, 0.0f, 1.0f), 0.51f * Swing);
	EXPECT_EQ(GetFoliageWindSway(255, 10, -1.0f, 0.0f, 0.0f, 1.0f), 0.0f) << "below the foot nothing moves";
	EXPECT_FLOAT_EQ(GetFoliageWindSway(100, 10, 5.0f, 0.0f, 0.0f, 1.0f), 100 * 0.002f * 4.0f * Swing)
	    << "the weight stops growing at 4";
}
