#pragma once

// The GPU pieces shared by the renderers that draw flat, textured triangle lists over a frame
// (the game's screens, the editor's panels): their pipeline description and their streamed
// vertex and index buffers.

#include "KorvoRHI/GpuDevice.h"

#include <cstdint>

enum class EOverlayBuffer : std::uint8_t
{
	Vertices,
	Indices,
};

// Triangles without depth test or write, without culling, blended by straight alpha.
FGpuGraphicsPipelineDesc MakeOverlayPipelineDesc(FGpuInputLayoutRef InputLayout, FGpuShaderRef VertexShader,
                                                 FGpuShaderRef PixelShader, FGpuBindingLayoutRef BindingLayout);

// A buffer of ByteSize that the frame's draws read as their vertices or indices; null on failure.
FGpuBufferRef CreateOverlayBuffer(FGpuDevice& Device, EOverlayBuffer Kind, std::uint64_t ByteSize,
                                  const char* DebugName);
