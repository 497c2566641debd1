/*
 * Builds a skinned quad with two joints as one self-contained glTF text, optionally with a clip
 * that moves the upper joint. The clip adds to the buffer, the buffer views, the accessors and the
 * animations, and these additions must stay in step because they refer to each other by index.
 */
#include "TwoJointQuadGltf.h"

#include "KorvoCore/Base64Text.h"

#include <cstdint>
#include <utility>

std::string MakeTwoJointQuadGltf(const std::array<float, 16>& Weights, bool bWaveClip)
{
	const float Positions[] = {-1, 0, 0, 1, 0, 0, 1, 1, 0, -1, 1, 0};
	const float Normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
	// Four joint slots per vertex: the first names joint 0 for the lower corners and joint 1 for
	// the upper ones, and the rest name joint 0. The numbers index the skin's joint list, so joint
	// 1 is node 2.
	const std::uint16_t Joints[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
	const std::uint32_t Indices[] = {0, 1, 2, 0, 2, 3};
	const float Times[] = {0, 1};
	// The first key equals the upper node's own translation, and the second is one unit higher;
	// halfway, at 0.5 seconds, linear interpolation gives y = 1.5.
	const float Lifts[] = {0, 1, 0, 0, 2, 0};
	std::string Buffer;
	// The order and sizes here fix the view offsets below: 48, 48, 32, 64 and 24 bytes start at 0,
	// 48, 96, 128 and 192.
	for (const auto& [Data, Bytes] : {std::pair{static_cast<const void*>(Positions), sizeof(Positions)},
	                                  std::pair{static_cast<const void*>(Normals), sizeof(Normals)},
	                                  std::pair{static_cast<const void*>(Joints), sizeof(Joints)},
	                                  std::pair{static_cast<const void*>(Weights.data()), sizeof(Weights)},
	                                  std::pair{static_cast<const void*>(Indices), sizeof(Indices)}})
	{
		Buffer.append(static_cast<const char*>(Data), Bytes);
	}
	if (bWaveClip)
	{
		// Added last so the earlier offsets hold with or without the clip: times start at 216,
		// lifts at 224, and the buffer grows from 216 to 248 bytes.
		Buffer.append(reinterpret_cast<const char*>(Times), sizeof(Times));
		Buffer.append(reinterpret_cast<const char*>(Lifts), sizeof(Lifts));
	}
	const std::string Data = EncodeBase64Text({reinterpret_cast<const std::uint8_t*>(Buffer.data()), Buffer.size()});
	std::string Gltf = R"({"asset": {"version": "2.0"},
"buffers": [{"byteLength": )" +
	                   std::to_string(Buffer.size()) + R"(, "uri": "data:application/octet-stream;base64,)" + Data +
	                   R"("}],
"bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48}, {"buffer": 0, "byteOffset": 48, "byteLength": 48},
	{"buffer": 0, "byteOffset": 96, "byteLength": 32}, {"buffer": 0, "byteOffset": 128, "byteLength": 64},
	{"buffer": 0, "byteOffset": 192, "byteLength": 24})";
	if (bWaveClip)
	{
		Gltf += R"(, {"buffer": 0, "byteOffset": 216, "byteLength": 8},
	{"buffer": 0, "byteOffset": 224, "byteLength": 24})";
	}
	Gltf += R"(],
"accessors": [
	{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [-1, 0, 0], "max": [1, 1, 0]},
	{"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC3"},
	{"bufferView": 2, "componentType": 5123, "count": 4, "type": "VEC4"},
	{"bufferView": 3, "componentType": 5126, "count": 4, "type": "VEC4"},
	{"bufferView": 4, "componentType": 5125, "count": 6, "type": "SCALAR"})";
	if (bWaveClip)
	{
		Gltf += R"(,
	{"bufferView": 5, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
	{"bufferView": 6, "componentType": 5126, "count": 2, "type": "VEC3"})";
	}
	// The skin gives no inverse bind matrices, which glTF takes as identity. A corner at y = 1
	// bound wholly to the upper joint therefore lands at y = 2 in the rest pose.
	Gltf += R"(],
"meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "JOINTS_0": 2, "WEIGHTS_0": 3},
	"indices": 4}]}],
"skins": [{"joints": [1, 2]}],
)";
	if (bWaveClip)
	{
		Gltf += R"("animations": [{"name": "Wave", "samplers": [{"input": 5, "output": 6}],
	"channels": [{"sampler": 0, "target": {"node": 2, "path": "translation"}}]}],
)";
	}
	Gltf +=
	    R"("nodes": [{"mesh": 0, "skin": 0}, {"name": "Lower", "children": [2]}, {"name": "Upper", "translation": [0, 1, 0]}],
"scenes": [{"nodes": [0, 1]}], "scene": 0}
)";
	return Gltf;
}
