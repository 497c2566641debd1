#pragma once

// Small glTF documents built in code for the loader's error paths: a valid triangle to start
// from, which each test bends in one place.

#include "KorvoAssets/GltfLoader.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline std::string EncodeBase64ForTest(const std::vector<std::uint8_t>& Bytes)
{
	static const char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string Text;
	std::size_t Index = 0;
	for (; Index + 3 <= Bytes.size(); Index += 3)
	{
		const std::uint32_t Group = (std::uint32_t(Bytes[Index]) << 16) | (std::uint32_t(Bytes[Index + 1]) << 8) |
		                            Bytes[Index + 2];
		for (int Shift = 18; Shift >= 0; Shift -= 6)
		{
			Text.push_back(Digits[(Group >> Shift) & 63]);
		}
	}
	const std::size_t Left = Bytes.size() - Index;
	if (Left > 0)
	{
		std::uint32_t Group = std::uint32_t(Bytes[Index]) << 16;
		if (Left == 2)
		{
			Group |= std::uint32_t(Bytes[Index + 1]) << 8;
		}
		Text.push_back(Digits[(Group >> 18) & 63]);
		Text.push_back(Digits[(Group >> 12) & 63]);
		Text.push_back(Left == 2 ? Digits[(Group >> 6) & 63] : '=');
		Text.push_back('=');
	}
	return Text;
}

template <typename T>
void AppendBytesForTest(std::vector<std::uint8_t>& Out, const std::vector<T>& Values)
{
	const std::size_t Start = Out.size();
	Out.resize(Start + Values.size() * sizeof(T));
	std::memcpy(Out.data() + Start, Values.data(), Values.size() * sizeof(T));
}

inline std::string MakeDataUriForTest(const std::vector<std::uint8_t>& Bytes)
{
	return "data:application/octet-stream;base64," + EncodeBase64ForTest(Bytes);
}

// One buffer: three float VEC3 positions (36 bytes) then three u16 indices (6 bytes).
// Views: 0 positions, 1 indices. Accessors: 0 POSITION, 1 indices. One mesh, one node.
inline nlohmann::json MakeTriangleDocument()
{
	std::vector<std::uint8_t> Bytes;
	AppendBytesForTest(Bytes, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});
	AppendBytesForTest(Bytes, std::vector<std::uint16_t>{0, 1, 2});
	nlohmann::json Document = {
	    {"asset", {{"version", "2.0"}}},
	    {"buffers", {{{"byteLength", Bytes.size()}, {"uri", MakeDataUriForTest(Bytes)}}}},
	    {"bufferViews",
	     {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}}, {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 6}}}},
	    {"accessors",
	     {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
	      {{"bufferView", 1}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
	    {"meshes", {{{"name", "Tri"}, {"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}}}}}},
	    {"nodes", {{{"mesh", 0}, {"name", "Node"}}}},
	};
	return Document;
}

inline TResult<FImportedModel> LoadDocumentForTest(const nlohmann::json& Document,
                                                   const std::filesystem::path& BaseDirectory = ".",
                                                   const FGltfLimits& Limits = {})
{
	const std::string Text = Document.dump();
	return LoadGltfFromMemory(
	    std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()), BaseDirectory,
	    Limits);
}
