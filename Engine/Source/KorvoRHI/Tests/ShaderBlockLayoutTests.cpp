/*
 * Holds shader blocks to one table of byte offsets by reflecting compiled SPIR-V modules and
 * comparing member names and offsets. The first test checks the listed modules against the tables,
 * including modules that declare just the front part of the frame block. The second compares the
 * offsets of the CPU structs for sea and fog with what the shaders declare. A member moved on one
 * side alone therefore fails here instead of being read from the wrong bytes. No device is needed.
 */
#include "KorvoCore/ShaderBlocks.h"
#include "KorvoRHI/PbrShaders.h"

#include "SpirvReflection.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace
{
using FOffsets = std::map<std::string, std::uint32_t>;

// The byte layout every block must have on the GPU; the CPU structs mirror these offsets.
const FOffsets FrameOffsets = {
    {"ViewProjection", 0},      {"InverseViewProjection", 64}, {"LightViewProjection", 128}, {"CameraPosition", 192},
    {"LightDirection", 208},    {"LightRadiance", 224},        {"EnvParams", 240},           {"ShadowParams", 256},
    {"ProjParams", 272},        {"ScreenParams", 288},         {"CloudParams", 304},         {"CloudWind", 320},
    {"LocalLightCount", 336},   {"LocalLights", 352},          {"ReflectionParams", 1120},   {"ReflectionCenter", 1136},
    {"ReflectionMin", 1264},    {"ReflectionMax", 1392},       {"NimbraParams", 1520},       {"NimbraOrigin", 1536},
    {"NimbraMax", 1600},        {"NimbraInvExtent", 1664},     {"NimbraHalfTexel", 1728},    {"NimbraAtlasScale", 1792},
    {"NimbraAtlasOffset", 1856}};
// Offsets are in bytes. WaveA runs from 48 to 112, which is 64 bytes or four vectors of 16.
const FOffsets OceanOffsets = {{"Placement", 0}, {"Timing", 16},     {"Look", 32},         {"WaveA", 48},
                               {"WaveB", 112},   {"DeepColor", 176}, {"ScatterColor", 192}};
const FOffsets FogOffsets = {{"Shape", 0}, {"Range", 16}, {"Color", 32}};
const FOffsets ScreenOffsets = {{"PreviousViewProjection", 0}, {"ScreenBounce", 64}};
const FOffsets TonemapOffsets = {{"Settings", 0}};
// Four values of 4 bytes; the named padding fills the block to 16 bytes and is compared like the
// other members.
const FOffsets SkinPushOffsets = {{"VertexCount", 0}, {"JointBase", 4}, {"JointCount", 8}, {"Padding", 12}};
const FOffsets UiPushOffsets = {{"ScaleTranslate", 0}, {"Settings", 16}};
const FOffsets InfluenceOffsets = {{"Joints", 0}, {"Weights", 16}};

// The first Count members of a layout, in offset order.
FOffsets FirstMembers(const FOffsets& Layout, std::uint32_t EndOffset)
{
	FOffsets Prefix;
	for (const auto& [Name, Offset] : Layout)
	{
		if (Offset < EndOffset)
		{
			Prefix[Name] = Offset;
		}
	}
	return Prefix;
}
} // namespace

TEST(ShaderBlockLayoutTest, EveryBlockHasTheSameOffsetsInEveryModule)
{
	struct FCase
	{
		const char* Module;
		// Holds the getter and not its result, so the module's words are fetched when its case
		// runs.
		std::function<std::span<const std::uint32_t>()> Getter;
		const char* Block;
		FOffsets Expected;
	};
	// Modules that do not read the local lights and what follows may end their block early, but
	// what they declare must match the full layout from the start.
	const FOffsets FrameToCloudWind = FirstMembers(FrameOffsets, 336);
	// Ends after ScreenParams at 288; CloudParams starts at 304 and is left out.
	const FOffsets FrameToScreenParams = FirstMembers(FrameOffsets, 304);
	// A module appears once per block it declares. A new member in a shader block fails the
	// comparison until the table above has it too.
	const FCase Cases[] = {
	    {"PbrFragment", GetPbrFragmentSpirv, "FFrame", FrameOffsets},
	    {"PbrVertex", GetPbrVertexSpirv, "FFrame", FrameToCloudWind},
	    {"SkyFragment", GetSkyFragmentSpirv, "FFrame", FrameToCloudWind},
	    {"ShadowVertex", GetShadowVertexSpirv, "FFrame", FrameToCloudWind},
	    {"DepthVertex", GetDepthVertexSpirv, "FFrame", FrameToCloudWind},
	    {"OceanVertex", GetOceanVertexSpirv, "FFrame", FrameToCloudWind},
	    {"OceanFragment", GetOceanFragmentSpirv, "FFrame", FrameToCloudWind},
	    {"FogFragment", GetFogFragmentSpirv, "FFrame", FrameToCloudWind},
	    {"SsaoFragment", GetSsaoFragmentSpirv, "FFrame", FrameToScreenParams},
	    {"SsaoBlurFragment", GetSsaoBlurFragmentSpirv, "FFrame", FrameToScreenParams},
	    {"FogBlurFragment", GetFogBlurFragmentSpirv, "FFrame", FrameToScreenParams},
	    {"OceanVertex", GetOceanVertexSpirv, "FOcean", OceanOffsets},
	    {"OceanFragment", GetOceanFragmentSpirv, "FOcean", OceanOffsets},
	    {"FogFragment", GetFogFragmentSpirv, "FFog", FogOffsets},
	    {"SsaoFragment", GetSsaoFragmentSpirv, "FScreen", ScreenOffsets},
	    {"TonemapFragment", GetTonemapFragmentSpirv, "FTonemap", TonemapOffsets},
	    {"SkinCompute", GetSkinComputeSpirv, "FSkinPush", SkinPushOffsets},
	    {"SkinCompute", GetSkinComputeSpirv, "FInfluence", InfluenceOffsets},
	    {"UiVertex", GetUiVertexSpirv, "FUiPush", UiPushOffsets},
	    {"UiFragment", GetUiFragmentSpirv, "FUiPush", UiPushOffsets},
	};
	for (const FCase& Case : Cases)
	{
		const std::optional<FSpirvModule> Module = ReflectSpirv(Case.Getter());
		// The assertions end the test because the value is dereferenced next, while the comparison
		// further down lets the remaining cases run.
		ASSERT_TRUE(Module.has_value()) << Case.Module;
		const auto Found = Module->MemberOffsets.find(Case.Block);
		ASSERT_NE(Found, Module->MemberOffsets.end()) << Case.Module << " declares " << Case.Block;
		// Map equality works both ways: a missing, an extra or a renamed member fails as well as a
		// moved one.
		EXPECT_EQ(Found->second, Case.Expected) << Case.Block << " in " << Case.Module;
	}
}

TEST(ShaderBlockLayoutTest, FogAndSeaRecordsMatchTheirGpuBlocks)
{
	// One module per block is enough, since the test above holds the modules listed with that
	// block to the same offsets.
	const std::optional<FSpirvModule> Ocean = ReflectSpirv(GetOceanVertexSpirv());
	const std::optional<FSpirvModule> Fog = ReflectSpirv(GetFogFragmentSpirv());
	ASSERT_TRUE(Ocean.has_value() && Fog.has_value());
	// The keys must be spelled as in the shader. The offsets are compile-time constants, which
	// lets them narrow to 32 bits inside the braces.
	const FOffsets CpuOcean = {{"Placement", offsetof(FOcean, Placement)},
	                           {"Timing", offsetof(FOcean, Timing)},
	                           {"Look", offsetof(FOcean, Look)},
	                           {"WaveA", offsetof(FOcean, WaveA)},
	                           {"WaveB", offsetof(FOcean, WaveB)},
	                           {"DeepColor", offsetof(FOcean, DeepColor)},
	                           {"ScatterColor", offsetof(FOcean, ScatterColor)}};
	const FOffsets CpuFog = {
	    {"Shape", offsetof(FFog, Shape)}, {"Range", offsetof(FFog, Range)}, {"Color", offsetof(FFog, Color)}};
	// at() throws if the block is not in the module, which also fails the test.
	EXPECT_EQ(Ocean->MemberOffsets.at("FOcean"), CpuOcean);
	EXPECT_EQ(Fog->MemberOffsets.at("FFog"), CpuFog);
}
