/*
 * Packs a quad's vertex data and indices into one buffer and writes it, together with the image,
 * as base64 data inside the glTF text. Offsets, lengths and counts in that text are literals, so
 * they have to change along with the arrays.
 */
#include "TexturedQuadGltf.h"

#include "KorvoCore/Base64Text.h"

#include <cstdint>
#include <string_view>

namespace
{
std::string EncodeBase64(std::string_view Bytes)
{
	return EncodeBase64Text({reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size()});
}
} // namespace

std::string MakeTexturedQuadGltf(const std::string& Png, bool bNearest)
{
	// Corners run counter-clockwise from the lower left as seen from +Z, so the winding of both
	// triangles agrees with the normals.
	const float Positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
	const float Normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
	// glTF puts v = 0 at the top of the image, so the lower corners get v = 1 and the picture
	// stands upright.
	const float Uvs[] = {0, 1, 1, 1, 1, 0, 0, 0};
	const std::uint32_t Indices[] = {0, 1, 2, 0, 2, 3};
	std::string Buffer;
	// The order of these appends sets the buffer view offsets: 48 bytes of positions, 48 of
	// normals, 32 of coordinates and 24 of indices start at 0, 48, 96 and 128, 152 bytes in all.
	Buffer.append(reinterpret_cast<const char*>(Positions), sizeof(Positions));
	Buffer.append(reinterpret_cast<const char*>(Normals), sizeof(Normals));
	Buffer.append(reinterpret_cast<const char*>(Uvs), sizeof(Uvs));
	Buffer.append(reinterpret_cast<const char*>(Indices), sizeof(Indices));
	return R"({"asset": {"version": "2.0"},
"buffers": [{"byteLength": 152, "uri": "data:application/octet-stream;base64,)" +
	       EncodeBase64(Buffer) + R"("}],
"bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48}, {"buffer": 0, "byteOffset": 48, "byteLength": 48},
	{"buffer": 0, "byteOffset": 96, "byteLength": 32}, {"buffer": 0, "byteOffset": 128, "byteLength": 24}],
"accessors": [
	{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [-1, -1, 0], "max": [1, 1, 0]},
	{"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC3"},
	{"bufferView": 2, "componentType": 5126, "count": 4, "type": "VEC2"},
	{"bufferView": 3, "componentType": 5125, "count": 6, "type": "SCALAR"}],
"images": [{"uri": "data:image/png;base64,)" +
	       EncodeBase64(Png) + R"("}],
"samplers": [)" +
	       std::string(bNearest ? R"({"magFilter": 9728, "minFilter": 9728})" : "{}") + R"(],
"textures": [{"source": 0, "sampler": 0}],
"materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}],
"meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3, "material": 0}]}],
"nodes": [{"mesh": 0}], "scenes": [{"nodes": [0]}], "scene": 0}
)";
}
