/*
 * Turns JSON values into glTF text and loads them through LoadGltfFromMemory, with the binary data
 * embedded as a base64 uri. Arrays are packed into bytes first, either directly or through
 * FGltfBufferBuilder, and encoded once the buffer is complete. ExpectGltfErrors applies each case
 * to its own copy of a base document, so the cases stay independent of each other. Accessor, view
 * and node numbers are written as literals, so they depend on the order in which the arrays are
 * appended.
 */
#pragma once

// Small glTF documents built in code for the loader's error paths: a valid triangle to start
// from, which each test bends in one place.

#include "KorvoAssets/GltfLoader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Packs three bytes into 24 bits and writes them as four 6-bit digits, padding a short tail with
// '='. For example {1} becomes "AQ==" and {1, 2} becomes "AQI=". Empty input gives an empty
// string.
inline std::string EncodeBase64ForTest(const std::vector<std::uint8_t>& Bytes)
{
	static const char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string Text;
	std::size_t Index = 0;
	// Adding 3 to Index, rather than subtracting it from the unsigned size, keeps inputs shorter
	// than three bytes from wrapping around.
	for (; Index + 3 <= Bytes.size(); Index += 3)
	{
		const std::uint32_t Group =
		    (std::uint32_t(Bytes[Index]) << 16) | (std::uint32_t(Bytes[Index + 1]) << 8) | Bytes[Index + 2];
		for (int Shift = 18; Shift >= 0; Shift -= 6)
		{
			Text.push_back(Digits[(Group >> Shift) & 63]);
		}
	}
	const std::size_t Left = Bytes.size() - Index;
	if (Left > 0)
	{
		// The absent bytes count as zero bits. One leftover byte fills two digits and two fill
		// three, and padding brings the group to four characters.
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

// Copies the values as they lie in memory, so T must be trivially copyable. The result has glTF's
// little-endian order when the host is little-endian.
template <typename T> void AppendBytesForTest(std::vector<std::uint8_t>& Out, const std::vector<T>& Values)
{
	const std::size_t Start = Out.size();
	Out.resize(Start + Values.size() * sizeof(T));
	// The data pointer is taken after the resize, because growing the vector may move its storage.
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
	// The extra braces matter: nlohmann reads a list of string-first pairs as an object, and one
	// more level around it makes an array of objects. The literal offsets 0 and 36 and lengths 36
	// and 6 must match the packing above, 42 bytes in all.
	nlohmann::json Document = {
	    {"asset", {{"version", "2.0"}}},
	    {"buffers", {{{"byteLength", Bytes.size()}, {"uri", MakeDataUriForTest(Bytes)}}}},
	    {"bufferViews",
	     {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
	      {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 6}}}},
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
	// The span below only points into this string, so it needs a name that lives until the load
	// returns. dump() throws on strings that are not valid UTF-8, so such a document cannot be
	// loaded this way.
	const std::string Text = Document.dump();
	return LoadGltfFromMemory(
	    std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()), BaseDirectory,
	    Limits);
}

// One error-path case: a change that bends a valid document in one place, and the exact
// message the load must then fail with.
struct FGltfErrorCase
{
	const char* Name;
	// Edits the document in place; it receives a fresh copy of the base each time.
	std::function<void(nlohmann::json&)> Change;
	// Compared as a whole string, so a changed word or number in the loader's message fails the
	// case.
	std::string Error;
};

inline void ExpectGltfErrors(const nlohmann::json& Base, const std::vector<FGltfErrorCase>& Cases,
                             const std::filesystem::path& BaseDirectory = ".")
{
	for (const FGltfErrorCase& Case : Cases)
	{
		nlohmann::json Document = Base;
		Case.Change(Document);
		const TResult<FImportedModel> Result = LoadDocumentForTest(Document, BaseDirectory);
		// EXPECT rather than ASSERT lets the remaining cases run after one fails, and the streamed
		// name tells which one it was.
		EXPECT_FALSE(Result) << Case.Name;
		EXPECT_EQ(Result.Error, Case.Error) << Case.Name;
	}
}

// Takes the document by value, so the caller's copy stays unchanged. The result is returned
// unchecked, which suits changes that should still load as well as those that should not.
inline TResult<FImportedModel> LoadChangedDocument(nlohmann::json Document,
                                                   const std::function<void(nlohmann::json&)>& Change)
{
	Change(Document);
	return LoadDocumentForTest(Document);
}

// Appends typed arrays to one embedded buffer, one view and one accessor each.
class FGltfBufferBuilder
{
public:
	// Returns the index of the new accessor, which is also the index of its view because both are
	// pushed together. Components must agree with Type, as nothing here checks it: nine floats as
	// "VEC3" with 3 components give a count of 3 and a byteLength of 36.
	template <typename T>
	int Add(const std::vector<T>& Values, std::uint32_t ComponentType, const char* Type, std::size_t Components)
	{
		// glTF wants accessor data aligned to its component size, and 4 covers its largest
		// component. After 6 bytes of u16 data the next array starts at 8; the padding belongs to
		// no view because Offset is read afterwards.
		while (Bytes.size() % 4 != 0)
		{
			Bytes.push_back(0);
		}
		const std::size_t Offset = Bytes.size();
		AppendBytesForTest(Bytes, Values);
		Views.push_back({{"buffer", 0}, {"byteOffset", Offset}, {"byteLength", Values.size() * sizeof(T)}});
		Accessors.push_back({{"bufferView", Views.size() - 1},
		                     {"componentType", ComponentType},
		                     {"count", Values.size() / Components},
		                     {"type", Type}});
		return static_cast<int>(Accessors.size() - 1);
	}

	// Replaces the three buffer-related keys and leaves the rest of the document alone. It writes
	// what has been added so far, so call it after the last Add.
	void WriteInto(nlohmann::json& Document) const
	{
		Document["buffers"] = {{{"byteLength", Bytes.size()}, {"uri", MakeDataUriForTest(Bytes)}}};
		Document["bufferViews"] = Views;
		Document["accessors"] = Accessors;
	}

private:
	std::vector<std::uint8_t> Bytes;
	// Starting as arrays makes an unused builder write [] instead of null.
	nlohmann::json Views = nlohmann::json::array();
	nlohmann::json Accessors = nlohmann::json::array();
};

// Accessors: 0 POSITION, 1 NORMAL, 2 JOINTS_0 (u8), 3 WEIGHTS_0, 4 inverse binds (2 MAT4),
// 5 key times (0, 0.5, 1), 6 translations (3 VEC3), 7 rotations (3 VEC4). Nodes: 0 the
// skinned mesh, 1 and 2 the joints (2 a child of 1). One skin, one animation of node 2.
inline nlohmann::json MakeSkinnedDocument()
{
	// The return values of Add are ignored, so the order of these calls alone gives the accessor
	// numbers 0 to 7 used in the document below. Insert new arrays at the end or renumber the
	// references.
	FGltfBufferBuilder Builder;
	Builder.Add(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0}, 5126, "VEC3", 3);
	Builder.Add(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}, 5126, "VEC3", 3);
	Builder.Add(std::vector<std::uint8_t>{0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 5121, "VEC4", 4);
	// The weights of the three vertices sum to 0.4, 1 and 0, so only the second vertex is already
	// normalised.
	Builder.Add(std::vector<float>{0.2f, 0.2f, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 5126, "VEC4", 4);
	std::vector<float> Matrices(32, 0.0f);
	for (int Matrix = 0; Matrix < 2; ++Matrix)
	{
		for (int Diagonal = 0; Diagonal < 4; ++Diagonal)
		{
			// In a 4x4 matrix stored flat, the diagonal sits at 0, 5, 10 and 15. The second matrix
			// starts at 16, so its last diagonal entry is 16 + 15 = 31.
			Matrices[static_cast<std::size_t>(16 * Matrix + 5 * Diagonal)] = 1.0f;
		}
	}
	// glTF matrices are column-major, so element 13 is the y translation. The second joint's
	// inverse bind moves down by 2.
	Matrices[16 + 13] = -2.0f;
	Builder.Add(Matrices, 5126, "MAT4", 16);
	Builder.Add(std::vector<float>{0, 0.5f, 1}, 5126, "SCALAR", 1);
	Builder.Add(std::vector<float>{0, 0, 0, 1, 2, 3, 2, 4, 6}, 5126, "VEC3", 3);
	// Quaternions are in x, y, z, w order: identity, a half turn about z, identity.
	Builder.Add(std::vector<float>{0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1}, 5126, "VEC4", 4);
	// JOINTS_0 values index the skin's joints list, not the nodes: joint 0 is node 1 and joint 1
	// is node 2. Both samplers share the key times in accessor 5. The first names no interpolation
	// and so gets glTF's default, LINEAR, while the second asks for STEP.
	nlohmann::json Document = {
	    {"asset", {{"version", "2.0"}}},
	    {"meshes",
	     {{{"primitives", {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"JOINTS_0", 2}, {"WEIGHTS_0", 3}}}}}}}}},
	    {"nodes", {{{"mesh", 0}, {"skin", 0}}, {{"name", "Hip"}, {"children", {2}}}, {{"name", "Knee"}}}},
	    {"skins", {{{"name", "Legs"}, {"joints", {1, 2}}, {"inverseBindMatrices", 4}}}},
	    {"animations",
	     {{{"name", "Walk"},
	       {"samplers", {{{"input", 5}, {"output", 6}}, {{"input", 5}, {"output", 7}, {"interpolation", "STEP"}}}},
	       {"channels",
	        {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "translation"}}}},
	         {{"sampler", 1}, {"target", {{"node", 2}, {"path", "rotation"}}}}}}}}},
	};
	Builder.WriteInto(Document);
	return Document;
}
