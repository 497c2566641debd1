/*
 * Checks the probe grid from layout to atlas lookup. A volume is turned into a layout, a layout
 * with probes makes a grid, up to four grids are packed into an atlas, and the shader data of one
 * atlas entry steers the lookup into it. MakeGrid stores each probe's grid position in coefficient
 * 0, so an interpolated result can be read directly as the place that was sampled. The atlas
 * lookup is held against the grid's own sampling, since both have to give the same light.
 */
#include "KorvoCore/NimbraGrid.h"
#include "KorvoTest/TestNumbers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

FNimbraGridLayout MakeLayout(glm::ivec3 Counts, glm::vec3 Origin = glm::vec3(0.0f), float Spacing = 1.0f)
{
	FNimbraGridLayout Layout;
	Layout.Counts = Counts;
	Layout.Origin = Origin;
	Layout.Spacing = Spacing;
	return Layout;
}

// Each probe's constant coefficient holds its own grid position, the others a fixed pattern.
FNimbraProbeGrid MakeGrid(glm::ivec3 Counts, glm::vec3 Origin = glm::vec3(0.0f), float Spacing = 1.0f)
{
	FNimbraProbeGrid Grid;
	Grid.Layout = MakeLayout(Counts, Origin, Spacing);
	Grid.Probes.resize(Grid.Layout.GetProbeCount());
	for (int Z = 0; Z < Counts.z; ++Z)
	{
		for (int Y = 0; Y < Counts.y; ++Y)
		{
			for (int X = 0; X < Counts.x; ++X)
			{
				FNimbraSh& Probe = Grid.Probes[Grid.Layout.GetIndex(X, Y, Z)];
				Probe[0] = glm::vec3(float(X), float(Y), float(Z));
				Probe[1] = glm::vec3(1.0f);
				Probe[2] = glm::vec3(2.0f);
				Probe[3] = glm::vec3(3.0f);
			}
		}
	}
	return Grid;
}

FNimbraGridLayout MakeVolumeLayout(glm::vec3 Size, float Spacing, glm::vec3 Position = glm::vec3(0.0f))
{
	FTransformComponent Transform;
	Transform.Position = Position;
	FNimbraVolumeComponent Volume;
	Volume.Size = Size;
	Volume.Spacing = Spacing;
	return MakeNimbraGridLayout(Transform, Volume);
}
} // namespace

TEST(NimbraGridTests, LayoutValidity)
{
	struct FCase
	{
		FNimbraGridLayout Layout;
		bool bValid;
	};
	// An axis takes 2 to 128 probes and the whole grid at most 65536: 40 x 40 x 41 is 65600 and
	// fails, while 64 x 32 x 32 is exactly 65536 and passes. Spacing has to be positive, and NaN
	// fails in either float field.
	const FCase Cases[] = {
	    {MakeLayout({1, 5, 5}), false},
	    {MakeLayout({129, 2, 2}), false},
	    {MakeLayout({40, 40, 41}), false},
	    {MakeLayout({128, 2, 2}), true},
	    {MakeLayout({64, 32, 32}), true},
	    {MakeLayout({2, 2, 2}, glm::vec3(0.0f), 0.0f), false},
	    {MakeLayout({2, 2, 2}, glm::vec3(0.0f), NaN), false},
	    {MakeLayout({2, 2, 2}, glm::vec3(NaN, 0.0f, 0.0f)), false},
	    {MakeLayout({-2, -2, 2}), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Case.Layout.IsValid(), Case.bValid)
		    << Case.Layout.Counts.x << "x" << Case.Layout.Counts.y << "x" << Case.Layout.Counts.z;
	}
	// The plain product would be 8, so negative counts must be caught before multiplying.
	EXPECT_EQ(MakeLayout({-2, -2, 2}).GetProbeCount(), 0u);
	// X runs fastest, then Y, then Z, which gives index 41 here.
	EXPECT_EQ(MakeLayout({3, 4, 5}).GetIndex(2, 1, 3), (3u * 4u + 1u) * 3u + 2u);
	// N probes span N - 1 steps: 1 + 2 * 2 = 5 on X.
	EXPECT_EQ(MakeLayout({3, 4, 5}, glm::vec3(1.0f), 2.0f).GetMax(), glm::vec3(5.0f, 7.0f, 9.0f));
}

TEST(NimbraGridTests, LayoutFromAVolume)
{
	const FNimbraGridLayout Default = MakeNimbraGridLayout(FTransformComponent(), FNimbraVolumeComponent());
	// A 20 x 10 x 20 box at spacing 2 has 10, 5 and 10 steps, and one more probe than steps on
	// each axis.
	EXPECT_EQ(Default.Counts, glm::ivec3(11, 6, 11));
	EXPECT_EQ(Default.Spacing, 2.0f);
	EXPECT_EQ(Default.Origin, glm::vec3(-10.0f, -5.0f, -10.0f));

	// At spacing 1 this needs 101 probes per axis, far over the limit, so the spacing grows by a
	// factor of 1.15 until the grid fits. Six steps give 2.313 and 45 per axis (91125 probes); the
	// seventh gives 2.66 and 39 per axis (59319).
	const FNimbraGridLayout Hundred = MakeVolumeLayout(glm::vec3(100.0f), 1.0f);
	EXPECT_EQ(Hundred.Counts, glm::ivec3(39));
	EXPECT_NEAR(Hundred.Spacing, std::pow(1.15f, 7.0f), 1e-4f);
	EXPECT_EQ(Hundred.GetProbeCount(), 59319u);

	const FNimbraGridLayout Huge = MakeVolumeLayout(glm::vec3(2000.0f), 0.25f);
	EXPECT_EQ(Huge.Counts, glm::ivec3(36));
	EXPECT_NEAR(Huge.Spacing, 58.23f, 0.01f);

	const FNimbraGridLayout Small = MakeVolumeLayout(glm::vec3(0.5f), 0.25f);
	EXPECT_EQ(Small.Counts, glm::ivec3(3));
	EXPECT_EQ(Small.Spacing, 0.25f);

	const FNimbraGridLayout Odd = MakeVolumeLayout(glm::vec3(NaN, 1e6f, -3.0f), NaN, glm::vec3(NaN, 4.0f, 1.0f));
	EXPECT_TRUE(Odd.IsValid());
	// Subtracting 0.0001 keeps a quotient such as 10.00001 from rounding up to an extra step; the
	// 1 turns steps into probes.
	EXPECT_EQ(Odd.Counts.x, int(std::ceil(20.0f / Odd.Spacing - 0.0001f)) + 1) << "size NaN takes 20";
	EXPECT_EQ(Odd.Counts.y, int(std::ceil(2000.0f / Odd.Spacing - 0.0001f)) + 1) << "size 1e6 takes 2000";
	EXPECT_EQ(Odd.Counts.z, 2) << "size clamped to 0.5";
	// Rounding up to whole steps makes the grid larger than the volume, but it stays centred on
	// the position, where a NaN coordinate counts as 0.
	const glm::vec3 Centre = (Odd.Origin + Odd.GetMax()) * 0.5f;
	EXPECT_NEAR(Centre.x, 0.0f, 1e-3f);
	EXPECT_NEAR(Centre.y, 4.0f, 1e-3f);
	EXPECT_NEAR(Centre.z, 1.0f, 1e-3f);
}

TEST(NimbraGridTests, ShBasisAndEvaluation)
{
	const std::array<float, 4> Basis = GetNimbraShBasis(glm::vec3(1.0f, 2.0f, 3.0f));
	// The linear coefficients are stored in the order Y, Z, X, and the direction is used as given,
	// without normalizing.
	EXPECT_THAT(Basis, ::testing::ElementsAre(0.282095f, 0.488603f * 2.0f, 0.488603f * 3.0f, 0.488603f));

	FNimbraSh Sh{};
	// Radiance 2 with weight 0.5 contributes exactly 1, so the coefficients equal the basis
	// values.
	AddNimbraShSample(Sh, glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(2.0f), 0.5f);
	EXPECT_EQ(Sh[0], glm::vec3(0.282095f));
	EXPECT_EQ(Sh[1], glm::vec3(0.488603f));
	EXPECT_EQ(Sh[3], glm::vec3(0.0f));
	const glm::vec3 Up = EvaluateNimbraSh(Sh, glm::vec3(0.0f, 1.0f, 0.0f));
	// The linear part counts two thirds against the constant part. Facing away, the sum is 0.0796
	// - 0.1592, which is clamped to zero below.
	EXPECT_FLOAT_EQ(Up.r, 0.282095f * 0.282095f + 0.488603f * 0.488603f * 0.6666667f);
	EXPECT_EQ(EvaluateNimbraSh(Sh, glm::vec3(0.0f, -1.0f, 0.0f)), glm::vec3(0.0f)) << "never negative";
}

TEST(NimbraGridTests, SamplingOnProbesAndOutsideTheGrid)
{
	const FNimbraProbeGrid Grid = MakeGrid({4, 3, 2}, glm::vec3(10.0f, 0.0f, 0.0f), 2.0f);
	ASSERT_TRUE(Grid.IsValid());
	EXPECT_EQ(Grid.SampleSh(Grid.Layout.GetPosition(2, 1, 1))[0], glm::vec3(2.0f, 1.0f, 1.0f));
	EXPECT_EQ(Grid.SampleSh(Grid.Layout.GetMax())[0], glm::vec3(3.0f, 2.0f, 1.0f));
	// X and Y are clamped to the nearest face, while Z still interpolates: 0.5 / 2 = 0.25.
	EXPECT_EQ(Grid.SampleSh(glm::vec3(-1000.0f, 1000.0f, 0.5f))[0], glm::vec3(0.0f, 2.0f, 0.25f));
	// A NaN coordinate samples as grid position 0 on its own axis and leaves the others alone.
	EXPECT_EQ(Grid.SampleSh(glm::vec3(NaN, 2.0f, 0.0f))[0], glm::vec3(0.0f, 1.0f, 0.0f));
	// (13 - 10) / 2 = 1.5 on X and 1 / 2 = 0.5 on Y, halfway between probes on both axes.
	const glm::vec3 Between = Grid.SampleSh(glm::vec3(13.0f, 1.0f, 0.0f))[0];
	EXPECT_FLOAT_EQ(Between.x, 1.5f);
	EXPECT_FLOAT_EQ(Between.y, 0.5f);
	EXPECT_EQ(Grid.SampleSh(glm::vec3(13.0f, 1.0f, 0.0f))[2], glm::vec3(2.0f));

	FNimbraProbeGrid Short = Grid;
	// With 23 probes for 24 places, sampling has to return zero instead of reading past the end.
	Short.Probes.pop_back();
	EXPECT_FALSE(Short.IsValid());
	EXPECT_EQ(Short.SampleSh(glm::vec3(12.0f, 0.0f, 0.0f))[0], glm::vec3(0.0f));
	EXPECT_EQ(Short.GetCoverage(glm::vec3(12.0f, 0.0f, 0.0f)), 0.0f);
}

TEST(NimbraGridTests, CoverageFadesOverHalfASpacing)
{
	const FNimbraProbeGrid Grid = MakeGrid({3, 3, 3}, glm::vec3(0.0f), 2.0f);
	EXPECT_EQ(Grid.GetCoverage(glm::vec3(2.0f)), 1.0f);
	EXPECT_EQ(Grid.GetCoverage(glm::vec3(4.0f, 2.0f, 2.0f)), 1.0f);
	// The grid ends at 4 and the fade is half a spacing long, here 1 unit, so 0.5 beyond the face
	// leaves half the coverage. The next point is a full unit outside and gets none.
	EXPECT_FLOAT_EQ(Grid.GetCoverage(glm::vec3(4.5f, 2.0f, 2.0f)), 0.5f);
	EXPECT_EQ(Grid.GetCoverage(glm::vec3(2.0f, -1.0f, 2.0f)), 0.0f);
}

TEST(NimbraGridTests, BlendOrderIsByDecreasingVolumeAndStable)
{
	// Size means the space covered, not the probe count: 9 x 2 x 2 has 36 probes but spans 8 x 1 x
	// 1 = 8, the same as 3 x 3 x 3. The three equal layouts keep their input order.
	const FNimbraGridLayout Layouts[] = {MakeLayout({3, 3, 3}), MakeLayout({5, 5, 5}), MakeLayout({3, 3, 3}),
	                                     MakeLayout({9, 2, 2})};
	EXPECT_THAT(GetNimbraBlendOrder(Layouts), ::testing::ElementsAre(1u, 0u, 2u, 3u));
}

TEST(NimbraGridTests, AtlasPacksUpToFourValidGridsAlongX)
{
	const FNimbraProbeGrid First = MakeGrid({4, 2, 3});
	const FNimbraProbeGrid Second = MakeGrid({2, 5, 2}, glm::vec3(50.0f));
	const FNimbraProbeGrid Pair[] = {First, Second};
	const FNimbraAtlas Atlas = BuildNimbraAtlas(Pair);
	ASSERT_EQ(Atlas.Entries.size(), 2u);
	// Widths add up along X, while Y and Z take the largest grid.
	EXPECT_EQ(Atlas.Size, glm::ivec3(6, 5, 3));
	EXPECT_EQ(Atlas.Entries[1].Offset, glm::ivec3(4, 0, 0));
	auto TexelOf = [](int X, int Y, int Z)
	{
		return (std::size_t(Z) * 5 + std::size_t(Y)) * 6 + std::size_t(X);
	};
	// The second grid starts at X 4, so texel 5, 4, 1 is its probe 1, 4, 1.
	EXPECT_EQ(Atlas.Coefficients[0][TexelOf(5, 4, 1)], glm::vec3(1.0f, 4.0f, 1.0f));
	EXPECT_EQ(Atlas.Coefficients[3][TexelOf(3, 1, 2)], glm::vec3(3.0f));
	EXPECT_EQ(Atlas.Coefficients[0][TexelOf(2, 4, 2)], glm::vec3(0.0f)) << "not covered";

	FNimbraProbeGrid Invalid = MakeGrid({1, 2, 2});
	// The invalid grid is skipped without using up a place, the next four are packed, and the
	// sixth is left out.
	const FNimbraProbeGrid Six[] = {Invalid, First, First, Second, First, Second};
	const FNimbraAtlas Four = BuildNimbraAtlas(Six);
	EXPECT_EQ(Four.Entries.size(), 4u);
	EXPECT_EQ(Four.Size.x, 4 + 4 + 2 + 4);

	const FNimbraProbeGrid None[] = {Invalid};
	const FNimbraAtlas Empty = BuildNimbraAtlas(None);
	EXPECT_TRUE(Empty.IsEmpty());
	EXPECT_EQ(Empty.Size, glm::ivec3(0));
	EXPECT_TRUE(Empty.Coefficients[0].empty());
}

TEST(NimbraGridTests, ShaderDataAndAtlasSampling)
{
	const FNimbraProbeGrid First = MakeGrid({4, 2, 3}, glm::vec3(0.0f), 2.0f);
	const FNimbraProbeGrid Second = MakeGrid({2, 5, 2}, glm::vec3(100.0f), 1.0f);
	const FNimbraProbeGrid Pair[] = {First, Second};
	const FNimbraAtlas Atlas = BuildNimbraAtlas(Pair);

	const FNimbraVolumeShaderData Data = GetNimbraVolumeShaderData(Atlas, 1, 0.75f);
	EXPECT_EQ(Data.Vectors[0], glm::vec4(100.0f, 100.0f, 100.0f, 0.75f));
	EXPECT_EQ(Data.Vectors[1], glm::vec4(101.0f, 104.0f, 101.0f, 1.0f));
	// Together these vectors turn a position into a texture coordinate at texel centres. For X
	// 101: (101 - 100) * 0.5 + 0.25 = 0.75, then 0.75 * 2/6 + 4/6 = 5.5/6, the centre of texel 5.
	EXPECT_EQ(Data.Vectors[2], glm::vec4(0.5f, 0.2f, 0.5f, 0.0f));
	EXPECT_EQ(Data.Vectors[3], glm::vec4(0.25f, 0.1f, 0.25f, 0.0f));
	EXPECT_EQ(Data.Vectors[4], glm::vec4(2.0f / 6.0f, 1.0f, 2.0f / 3.0f, 0.0f));
	EXPECT_EQ(Data.Vectors[5], glm::vec4(4.0f / 6.0f, 0.0f, 0.0f, 0.0f));
	const FNimbraVolumeShaderData Beyond = GetNimbraVolumeShaderData(Atlas, 2, 1.0f);
	for (const glm::vec4& Vector : Beyond.Vectors)
	{
		EXPECT_EQ(Vector, glm::vec4(0.0f));
	}

	// On a probe the atlas lookup gives that probe's irradiance, like the grid itself.
	const glm::vec3 Normal(0.0f, 1.0f, 0.0f);
	const FNimbraVolumeShaderData FirstData = GetNimbraVolumeShaderData(Atlas, 0, 1.0f);
	// Starting at -1, a value the lookup never gives here, shows that Coverage is really written.
	float Coverage = -1.0f;
	const glm::vec3 Point = First.Layout.GetPosition(2, 1, 1) - Normal * 0.2f; // lookup moves 0.1 spacing up
	const glm::vec3 Sampled = SampleNimbraAtlas(Atlas, FirstData, Point, Normal, Coverage);
	EXPECT_FLOAT_EQ(Coverage, 1.0f);
	const glm::vec3 Expected = First.SampleIrradiance(First.Layout.GetPosition(2, 1, 1), Normal);
	for (int Channel = 0; Channel < 3; ++Channel)
	{
		EXPECT_NEAR(Sampled[Channel], Expected[Channel], 1e-4f) << Channel;
	}

	EXPECT_EQ(SampleNimbraAtlas(Atlas, FirstData, glm::vec3(-50.0f), Normal, Coverage), glm::vec3(0.0f));
	EXPECT_EQ(Coverage, 0.0f);
	// Zero intensity switches the volume off: coverage also drops to 0, although the point lies
	// inside the grid.
	const FNimbraVolumeShaderData Off = GetNimbraVolumeShaderData(Atlas, 0, 0.0f);
	Coverage = -1.0f;
	EXPECT_EQ(SampleNimbraAtlas(Atlas, Off, Point, Normal, Coverage), glm::vec3(0.0f));
	EXPECT_EQ(Coverage, 0.0f);
	EXPECT_EQ(SampleNimbraAtlas(FNimbraAtlas(), FirstData, Point, Normal, Coverage), glm::vec3(0.0f));
}

TEST(NimbraGridTests, AtlasSamplingOfNonFinitePointsIsEmpty)
{
	const FNimbraProbeGrid Grids[] = {MakeGrid({2, 2, 2})};
	const FNimbraAtlas Atlas = BuildNimbraAtlas(Grids);
	const FNimbraVolumeShaderData Data = GetNimbraVolumeShaderData(Atlas, 0, 1.0f);
	float Coverage = -1.0f;
	EXPECT_EQ(SampleNimbraAtlas(Atlas, Data, glm::vec3(NaN, 0.5f, 0.5f), glm::vec3(0, 1, 0), Coverage),
	          glm::vec3(0.0f));
	EXPECT_EQ(Coverage, 0.0f);
	Coverage = -1.0f;
	EXPECT_EQ(SampleNimbraAtlas(Atlas, Data, glm::vec3(0.5f), glm::vec3(NaN), Coverage), glm::vec3(0.0f));
	// Coverage depends on the point alone, so a NaN normal gives no light but still full coverage.
	EXPECT_EQ(Coverage, 1.0f);
}
