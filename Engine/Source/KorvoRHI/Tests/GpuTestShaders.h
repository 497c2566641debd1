/*
 * Declares the embedded shader words and one accessor for each test shader, so a test can pass
 * them as a span to MakeShader.
 */
#pragma once

// SPIR-V of the test shaders in Tests/Shaders, compiled by the module's shader build step.

#include <cstddef>
#include <cstdint>
#include <span>

// TestColorVertex, for instance, yields TestColorVertexCode, TestColorVertexCodeWords and
// GetTestColorVertexSpirv(). The array is declared without a size, so its length has to come from
// the second symbol. That length counts 32-bit words, not bytes. Each name needs matching
// definitions at link time once its accessor is used.
#define KORVO_DECLARE_TEST_SHADER(Name)                                                                                \
	extern const std::uint32_t Name##Code[];                                                                           \
	extern const std::size_t Name##CodeWords;                                                                          \
	inline std::span<const std::uint32_t> Get##Name##Spirv()                                                           \
	{                                                                                                                  \
		return {Name##Code, Name##CodeWords};                                                                          \
	}

KORVO_DECLARE_TEST_SHADER(TestColorVertex)
KORVO_DECLARE_TEST_SHADER(TestColorFragment)
KORVO_DECLARE_TEST_SHADER(TestFullScreenVertex)
KORVO_DECLARE_TEST_SHADER(TestConstantColorFragment)
KORVO_DECLARE_TEST_SHADER(TestSample3DFragment)
KORVO_DECLARE_TEST_SHADER(TestSampleCubeArrayFragment)
KORVO_DECLARE_TEST_SHADER(TestFillBufferCompute)
KORVO_DECLARE_TEST_SHADER(TestShowBufferFragment)
KORVO_DECLARE_TEST_SHADER(TestShowTextureFragment)
KORVO_DECLARE_TEST_SHADER(TestPlaneAlbedoFragment)

#undef KORVO_DECLARE_TEST_SHADER
