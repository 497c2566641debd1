/*
 * Compares compiled SPIR-V modules with a table of the interfaces they must have: stage,
 * descriptor bindings, push-constant block, inputs and outputs by location, and capabilities.
 * MakeCases builds the table, ReflectSpirv turns a module's words into a description, and the
 * tests each compare a part of it, so no device is involved. The table stands for the renderer's
 * binding layouts and pipelines; a shader edit that moves a binding or location has to be carried
 * through to both. The last two tests check the group size of the skinning shader and the
 * reflection's refusal of malformed words.
 */
#include "KorvoRHI/PbrShaders.h"

#include "SpirvReflection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace
{
// Raw enum values from the SPIR-V standard, as they stand in a module's words: first three
// execution models, then two capabilities.
constexpr std::uint32_t Vertex = 0;
constexpr std::uint32_t Fragment = 4;
constexpr std::uint32_t Compute = 5;
constexpr std::uint32_t CapabilitySampledCubeArray = 45;
constexpr std::uint32_t CapabilityImageQuery = 50;

// The table fills this by position, so a new field or another order of fields has to be matched in
// all rows.
struct FModuleCase
{
	const char* Name;
	// Called more than once per case; the words it returns must stay at the same address between
	// calls.
	std::function<std::span<const std::uint32_t>()> Getter;
	std::uint32_t Model;
	// Name, descriptor set and binding. Being a set, it may be listed in any order in the table.
	std::set<FSpirvBinding> Bindings;
	// Empty when the module has no push-constant block.
	std::string Push;
	// Location to variable name. Both are compared, so renaming a shader variable fails a test
	// just as moving it does.
	std::map<std::uint32_t, std::string> Inputs;
	std::map<std::uint32_t, std::string> Outputs;
	// A lower bound, unlike the other fields: a module may declare further capabilities without
	// failing.
	std::set<std::uint32_t> Capabilities;
};

// The mesh's vertex attributes, then the draw record's per-instance attributes.
const std::map<std::uint32_t, std::string> MeshInputs = {
    {0, "InPosition"},        {1, "InNormal"},         {2, "InTangent"},        {3, "InUv"},
    {4, "InstanceModel"},     {8, "InstanceBaseColor"}, {9, "InstanceEmissive"}, {10, "InstanceSurface"},
    {11, "InstanceExtra"}};

// The fragment modules in the table write this single output, except ShadowFragment, which has no
// colour output.
const std::map<std::uint32_t, std::string> ColorOutput = {{0, "OutColor"}};

// Each module's interface as the renderer's binding layouts and pipelines expect it.
std::vector<FModuleCase> MakeCases()
{
	// Sampler bindings start at 128: ShadowMap at 12 in set 3 goes with ShadowSampler at 128 + 12
	// = 140. A resource can change its set between modules but keep its binding, as
	// EnvironmentSampler does with set 2 in PbrFragment, set 1 in SkyFragment and 136 in both.
	// InstanceModel is a matrix that takes locations 4 to 7, which is why the next attribute is at
	// 8. Outputs of a vertex module meet the inputs of its fragment module by location, so OutUv
	// and InUv at 2 in the Pbr pair must move together.
	return {
	    {"PbrVertex",
	     GetPbrVertexSpirv,
	     Vertex,
	     {{"Frame", 0, 257}},
	     "",
	     MeshInputs,
	     {{0, "OutWorldPosition"},
	      {1, "OutWorldNormal"},
	      {2, "OutUv"},
	      {3, "OutWorldTangent"},
	      {4, "OutBaseColor"},
	      {5, "OutEmissive"},
	      {6, "OutSurface"},
	      {7, "OutExtra"}},
	     {}},
	    {"PbrFragment",
	     GetPbrFragmentSpirv,
	     Fragment,
	     {{"Frame", 0, 257},
	      {"BaseColorMap", 1, 0},
	      {"BaseColorSampler", 1, 128},
	      {"MetallicRoughnessMap", 1, 1},
	      {"MetallicRoughnessSampler", 1, 129},
	      {"NormalMap", 1, 2},
	      {"NormalSampler", 1, 130},
	      {"OcclusionMap", 1, 3},
	      {"OcclusionSampler", 1, 131},
	      {"EmissiveMap", 1, 4},
	      {"EmissiveSampler", 1, 132},
	      {"IrradianceMap", 2, 8},
	      {"SpecularMap", 2, 9},
	      {"EnvironmentSampler", 2, 136},
	      {"ShadowMap", 3, 12},
	      {"ShadowSampler", 3, 140},
	      {"AmbientOcclusionMap", 3, 13},
	      {"AmbientOcclusionDepthMap", 3, 14},
	      {"NimbraShConstant", 4, 16},
	      {"NimbraShY", 4, 17},
	      {"NimbraShZ", 4, 18},
	      {"NimbraShX", 4, 19},
	      {"NimbraSampler", 4, 144},
	      {"ReflectionProbeMap", 4, 20},
	      {"ReflectionProbeSampler", 4, 148}},
	     "",
	     {{0, "InWorldPosition"},
	      {1, "InWorldNormal"},
	      {2, "InUv"},
	      {3, "InWorldTangent"},
	      {4, "InBaseColor"},
	      {5, "InEmissive"},
	      {6, "InSurface"},
	      {7, "InExtra"}},
	     ColorOutput,
	     {CapabilitySampledCubeArray, CapabilityImageQuery}},
	    {"TonemapVertex", GetTonemapVertexSpirv, Vertex, {}, "", {}, {}, {}},
	    {"TonemapFragment", GetTonemapFragmentSpirv, Fragment, {{"HdrColor", 0, 0}}, "FTonemap", {}, ColorOutput, {}},
	    {"SkyVertex", GetSkyVertexSpirv, Vertex, {}, "", {}, {{0, "OutNdc"}}, {}},
	    {"SkyFragment",
	     GetSkyFragmentSpirv,
	     Fragment,
	     {{"Frame", 0, 257}, {"SkyMap", 1, 10}, {"EnvironmentSampler", 1, 136}},
	     "",
	     {{0, "InNdc"}},
	     ColorOutput,
	     {}},
	    {"ShadowVertex",
	     GetShadowVertexSpirv,
	     Vertex,
	     {{"Frame", 0, 257}},
	     "",
	     {{0, "InPosition"},
	      {3, "InUv"},
	      {4, "InstanceModel"},
	      {8, "InstanceBaseColor"},
	      {9, "InstanceEmissive"},
	      {10, "InstanceSurface"},
	      {11, "InstanceExtra"}},
	     {{0, "OutUv"}, {1, "OutBaseColor"}, {2, "OutEmissive"}},
	     {}},
	    {"ShadowFragment",
	     GetShadowFragmentSpirv,
	     Fragment,
	     {{"BaseColorMap", 1, 0}, {"BaseColorSampler", 1, 128}},
	     "",
	     {{0, "InUv"}, {1, "InBaseColor"}, {2, "InEmissive"}},
	     {},
	     {}},
	    {"DepthVertex",
	     GetDepthVertexSpirv,
	     Vertex,
	     {{"Frame", 0, 257}},
	     "",
	     {{0, "InPosition"},
	      {4, "InstanceModel"},
	      {8, "InstanceBaseColor"},
	      {9, "InstanceEmissive"},
	      {10, "InstanceSurface"},
	      {11, "InstanceExtra"}},
	     {},
	     {}},
	    {"SsaoFragment",
	     GetSsaoFragmentSpirv,
	     Fragment,
	     {{"DepthMap", 0, 0}, {"PointSampler", 0, 128}, {"Frame", 0, 257}, {"Screen", 0, 260}, {"HistoryMap", 0, 1}},
	     "",
	     {},
	     ColorOutput,
	     {CapabilityImageQuery}},
	    {"SsaoBlurFragment",
	     GetSsaoBlurFragmentSpirv,
	     Fragment,
	     {{"RawMap", 0, 0}, {"PointSampler", 0, 128}, {"DepthMap", 0, 1}, {"Frame", 0, 257}},
	     "",
	     {},
	     ColorOutput,
	     {CapabilityImageQuery}},
	    {"OceanVertex",
	     GetOceanVertexSpirv,
	     Vertex,
	     {{"Frame", 0, 257}, {"Ocean", 2, 258}},
	     "",
	     {},
	     {{0, "OutWorldPosition"}, {1, "OutRest"}},
	     {}},
	    {"OceanFragment",
	     GetOceanFragmentSpirv,
	     Fragment,
	     {{"Frame", 0, 257},
	      {"IrradianceMap", 1, 8},
	      {"SpecularMap", 1, 9},
	      {"EnvironmentSampler", 1, 136},
	      {"Ocean", 2, 258}},
	     "",
	     {{0, "InWorldPosition"}, {1, "InRest"}},
	     ColorOutput,
	     {}},
	    {"FogFragment",
	     GetFogFragmentSpirv,
	     Fragment,
	     {{"Frame", 0, 257},
	      {"IrradianceMap", 1, 8},
	      {"EnvironmentSampler", 1, 136},
	      {"ShadowMap", 2, 12},
	      {"ShadowSampler", 2, 140},
	      {"Fog", 3, 259},
	      {"DepthMap", 3, 0},
	      {"DepthSampler", 3, 128}},
	     "",
	     {{0, "InNdc"}},
	     ColorOutput,
	     {CapabilityImageQuery}},
	    {"FogBlurFragment",
	     GetFogBlurFragmentSpirv,
	     Fragment,
	     {{"FogMap", 0, 0}, {"PointSampler", 0, 128}, {"DepthMap", 0, 1}, {"Frame", 0, 257}},
	     "",
	     {},
	     ColorOutput,
	     {CapabilityImageQuery}},
	    {"SkinCompute",
	     GetSkinComputeSpirv,
	     Compute,
	     {{"FRest", 0, 0}, {"FInfluences", 0, 1}, {"FJoints", 0, 2}, {"FOut", 0, 384}},
	     "FSkinPush",
	     {},
	     {},
	     {}},
	    {"UiVertex",
	     GetUiVertexSpirv,
	     Vertex,
	     {},
	     "FUiPush",
	     {{0, "InPosition"}, {1, "InUv"}, {2, "InColor"}},
	     {{0, "OutUv"}, {1, "OutColor"}},
	     {}},
	    {"UiFragment",
	     GetUiFragmentSpirv,
	     Fragment,
	     {{"Image", 0, 0}, {"ImageSampler", 0, 128}},
	     "FUiPush",
	     {{0, "InUv"}, {1, "InColor"}},
	     ColorOutput,
	     {}},
	};
}
} // namespace

TEST(PbrShaderTest, EveryModuleIsSpirvOneThreeWithMainAsEntry)
{
	for (const FModuleCase& Case : MakeCases())
	{
		const std::span<const std::uint32_t> Words = Case.Getter();
		// Five words are the length of the SPIR-V header. The check ends the test on failure
		// because the next line reads the first word.
		ASSERT_GE(Words.size(), 5u) << Case.Name;
		EXPECT_EQ(Words[0], 0x07230203u) << Case.Name << " starts with the SPIR-V magic number";
		// The getter is called again and the addresses are compared, so a getter that builds a new
		// copy per call fails even with equal contents.
		EXPECT_EQ(Words.data(), Case.Getter().data()) << Case.Name << " returns the same words every time";
		const std::optional<FSpirvModule> Module = ReflectSpirv(Words);
		ASSERT_TRUE(Module.has_value()) << Case.Name;
		// The version word holds the major number in its third byte and the minor in its second,
		// so 0x00010300 is 1.3.
		EXPECT_EQ(Module->Version, 0x00010300u) << Case.Name;
		EXPECT_EQ(Module->EntryName, "main") << Case.Name;
		EXPECT_EQ(Module->ExecutionModel, Case.Model) << Case.Name;
	}
}

TEST(PbrShaderTest, DescriptorSetsAndBindingsMatchTheBindingLayouts)
{
	for (const FModuleCase& Case : MakeCases())
	{
		const std::optional<FSpirvModule> Module = ReflectSpirv(Case.Getter());
		// A module that cannot be reflected ends the whole test, since there is nothing to
		// dereference. The comparisons after it do not, so a single run lists the mismatches of
		// several modules.
		ASSERT_TRUE(Module.has_value()) << Case.Name;
		// The sets must be equal, so a binding the shader has but the table lacks fails as well as
		// a missing one.
		EXPECT_EQ(Module->Bindings, Case.Bindings) << Case.Name;
		EXPECT_EQ(Module->PushConstantBlock, Case.Push) << Case.Name;
	}
}

TEST(PbrShaderTest, StageInputsAndOutputsMatchByLocation)
{
	for (const FModuleCase& Case : MakeCases())
	{
		const std::optional<FSpirvModule> Module = ReflectSpirv(Case.Getter());
		ASSERT_TRUE(Module.has_value()) << Case.Name;
		EXPECT_EQ(Module->Inputs, Case.Inputs) << Case.Name;
		EXPECT_EQ(Module->Outputs, Case.Outputs) << Case.Name;
		// Checked one by one instead of as a whole set, which leaves room for capabilities the
		// table does not name.
		for (std::uint32_t Capability : Case.Capabilities)
		{
			EXPECT_TRUE(Module->Capabilities.contains(Capability))
			    << Case.Name << " declares capability " << Capability;
		}
	}
}

TEST(PbrShaderTest, SkinningRunsInGroupsOfSixtyFour)
{
	const std::optional<FSpirvModule> Module = ReflectSpirv(GetSkinComputeSpirv());
	ASSERT_TRUE(Module.has_value());
	// The local size is optional in the description, so its presence is checked before it is read.
	ASSERT_TRUE(Module->LocalSize.has_value());
	// The dispatch count depends on this size: with one invocation per vertex, 100 vertices take
	// two groups, the second partly idle.
	EXPECT_EQ(*Module->LocalSize, (std::array<std::uint32_t, 3>{64, 1, 1}));
}

TEST(PbrShaderTest, ReflectionRejectsWordsThatAreNotSpirv)
{
	// Five words make a full header, so it is the wrong first word that gets this refused, not the
	// length.
	const std::uint32_t NotSpirv[] = {0x12345678u, 0x00010300u, 0, 1, 0};
	EXPECT_FALSE(ReflectSpirv(NotSpirv).has_value());
	// The header is valid here. An instruction's first word holds its word count in the upper 16
	// bits and its opcode in the lower ones; this one claims nine words while one is left.
	const std::uint32_t Truncated[] = {0x07230203u, 0x00010300u, 0, 1, 0, (9u << 16) | 17u};
	EXPECT_FALSE(ReflectSpirv(Truncated).has_value()) << "an instruction running past the end";
}
