/*
 * Gives access to the built-in SPIR-V shaders, which are linked into the program as word arrays;
 * each getter returns a span over constant data with static lifetime, so callers never free it.
 */
#include "KorvoRHI/PbrShaders.h"

#include <cstddef>

// The word arrays come from the shader build step, one per file in Shaders/.
#define KORVO_BUILTIN_SHADER(Name)                                                                                     \
	extern const std::uint32_t Name##Code[];                                                                           \
	extern const std::size_t Name##CodeWords;                                                                          \
	std::span<const std::uint32_t> Get##Name##Spirv()                                                                  \
	{                                                                                                                  \
		return {Name##Code, Name##CodeWords};                                                                          \
	}

// This line declares PbrVertexCode and PbrVertexCodeWords and defines GetPbrVertexSpirv. The size
// counts 32-bit words, not bytes, so a span of 100 words covers 400 bytes. A name added here needs
// both symbols from the build step, or linking fails.
KORVO_BUILTIN_SHADER(PbrVertex)
KORVO_BUILTIN_SHADER(PbrFragment)
KORVO_BUILTIN_SHADER(TonemapVertex)
KORVO_BUILTIN_SHADER(TonemapFragment)
KORVO_BUILTIN_SHADER(SkyVertex)
KORVO_BUILTIN_SHADER(SkyFragment)
KORVO_BUILTIN_SHADER(ShadowVertex)
KORVO_BUILTIN_SHADER(ShadowFragment)
KORVO_BUILTIN_SHADER(DepthVertex)
KORVO_BUILTIN_SHADER(SsaoFragment)
KORVO_BUILTIN_SHADER(SsaoBlurFragment)
KORVO_BUILTIN_SHADER(OceanVertex)
KORVO_BUILTIN_SHADER(OceanFragment)
KORVO_BUILTIN_SHADER(FogFragment)
KORVO_BUILTIN_SHADER(FogBlurFragment)
KORVO_BUILTIN_SHADER(SkinCompute)
KORVO_BUILTIN_SHADER(UiVertex)
KORVO_BUILTIN_SHADER(UiFragment)

#undef KORVO_BUILTIN_SHADER
