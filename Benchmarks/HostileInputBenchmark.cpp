// Time for each reader to answer a hostile file at its size limit: one object of as many
// distinct keys as fit, and a glTF whose one accessor of 1 MiB is used by thousands of
// primitives. Each must be answered (accepted or refused with its sentence) quickly.

#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoAssets/GltfLoader.h"
#include "KorvoAssets/MaterialAsset.h"
#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoGame/DisplayPreference.h"
#include "KorvoGame/GameManifest.h"
#include "KorvoGame/RecentProjects.h"
#include "KorvoPhysics/CollisionFile.h"
#include "KorvoPhysics/CollisionLibrary.h"
#include "KorvoUI/UiFile.h"
#include "KorvoUI/UiScreenFolder.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
// {"k0":0,"k1":0,...} of at most Bytes bytes.
std::string MakeManyKeysText(std::uint64_t Bytes)
{
	// The text grows by whole members, so it ends at or just under Bytes. With Bytes at 15, "k0"
	// brings it to 7 characters and "k1" to 14. "k2" would need 14 + 7 + 1 = 22, so the loop stops
	// and the closing brace makes exactly 15.
	std::string Text = "{";
	for (std::uint64_t Index = 0;; ++Index)
	{
		// The comma leads every member but the first, so stopping at any point leaves valid JSON
		// with no trailing comma.
		const std::string Member = (Index ? ",\"k" : "\"k") + std::to_string(Index) + "\":0";
		// The extra 1 keeps room for the closing brace. A limit too small for one member still
		// yields "{}", which is two bytes.
		if (Text.size() + Member.size() + 1 > Bytes)
		{
			break;
		}
		Text += Member;
	}
	return Text + "}";
}

// Puts the file alone in a folder with a random number in its name, so callers can delete the
// whole parent folder afterwards. The file keeps the exact Name it is given.
std::filesystem::path WriteScratchFile(const std::string& Name, const std::string& Text)
{
	const std::filesystem::path Folder =
	    std::filesystem::temp_directory_path() / ("korvo-hostile-" + std::to_string(std::random_device()()));
	std::filesystem::create_directories(Folder);
	const std::filesystem::path File = Folder / Name;
	// The stream is a temporary: it is flushed and closed at the end of this statement, before a
	// reader opens the path.
	std::ofstream(File, std::ios::binary) << Text;
	return File;
}

// Runs Answer (true when the reader gave the expected answer) and times each call.
void TimeAnswer(benchmark::State& State, const std::function<bool()>& Answer)
{
	for (auto _ : State)
	{
		if (!Answer())
		{
			State.SkipWithError("the reader did not answer as expected");
			// SkipWithError only marks the run as failed and does not leave the loop, so the break
			// is needed. The caller's cleanup after the loop still runs.
			break;
		}
	}
}

std::string MakeSharedAccessorGltf(int Primitives)
{
	// One accessor of 1 MiB of float positions; every primitive draws it without indices.
	constexpr std::uint32_t Vertices = (1u << 20) / 12 / 3 * 3;
	// 2^20 / 12 gives 87,381 vertices, already a multiple of 3. That makes 262,143 floats or
	// 1,048,572 bytes, 4 short of 1 MiB.
	std::vector<float> Positions(Vertices * 3);
	for (std::size_t Index = 0; Index < Positions.size(); ++Index)
	{
		// Values cycle through 0 to 96, which must agree with the min and max the accessor
		// declares below.
		Positions[Index] = static_cast<float>(Index % 97);
	}
	std::vector<std::uint8_t> Bytes(Positions.size() * sizeof(float));
	std::memcpy(Bytes.data(), Positions.data(), Bytes.size());
	static const char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string Uri = "data:application/octet-stream;base64,";
	// The byte count is a multiple of 3, so every group is full: Index + 2 stays in range and the
	// base64 text needs no '=' padding.
	for (std::size_t Index = 0; Index < Bytes.size(); Index += 3)
	{
		// Three bytes become one 24-bit number, cut into four 6-bit digits from the top. Bytes 1,
		// 2, 3 give 0x010203, whose digits 0, 16, 8, 3 are written as "AQID".
		const std::uint32_t Group = (std::uint32_t(Bytes[Index]) << 16) | (std::uint32_t(Bytes[Index + 1]) << 8) |
		                            std::uint32_t(Bytes[Index + 2]);
		for (int Shift = 18; Shift >= 0; Shift -= 6)
		{
			Uri.push_back(Digits[(Group >> Shift) & 63]);
		}
	}
	nlohmann::json Primitive = {{"attributes", {{"POSITION", 0}}}};
	nlohmann::json PrimitiveList = nlohmann::json::array();
	for (int Index = 0; Index < Primitives; ++Index)
	{
		PrimitiveList.push_back(Primitive);
	}
	// The extra pair of braces around a lone object makes nlohmann::json build an array of one
	// element, as glTF expects for these lists.
	const nlohmann::json Document = {
	    {"asset", {{"version", "2.0"}}},
	    {"buffers", {{{"byteLength", Bytes.size()}, {"uri", Uri}}}},
	    {"bufferViews", {{{"buffer", 0}, {"byteLength", Bytes.size()}}}},
	    {"accessors",
	     {{{"bufferView", 0},
	       {"componentType", 5126},
	       {"count", Vertices},
	       {"type", "VEC3"},
	       {"min", {0, 0, 0}},
	       {"max", {96, 96, 96}}}}},
	    {"meshes", {{{"primitives", PrimitiveList}}}},
	    {"nodes", {{{"mesh", 0}}}},
	};
	return Document.dump();
}

void BM_SceneManyKeys(benchmark::State& State)
{
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	const std::filesystem::path File = WriteScratchFile("Level.kmap", MakeManyKeysText(MaxSceneFileBytes));
	TimeAnswer(State,
	           [&]
	           {
		           // A fresh registry for each call keeps one load from affecting the next.
		           FRegistry Registry;
		           return LoadSceneFromFile(Registry, Types, File).Error.find("Unknown key 'k0'") != std::string::npos;
	           });
	std::filesystem::remove_all(File.parent_path());
}

// The scene at its limit with the many keys one or two levels down: in its first entity, or
// in that entity's Transform.
void TimeNestedSceneKeys(benchmark::State& State, const std::string& Prefix, const std::string& Suffix,
                         const std::string& Message)
{
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	// Prefix and Suffix come off the budget so the whole text stays within the limit. The
	// subtraction is unsigned, so together they must be shorter than MaxSceneFileBytes.
	const std::string Text = Prefix + MakeManyKeysText(MaxSceneFileBytes - Prefix.size() - Suffix.size()) + Suffix;
	TimeAnswer(State,
	           [&]
	           {
		           FRegistry Registry;
		           // Compares the whole message, so a change of wording in the loader fails this
		           // run.
		           return LoadSceneFromString(Registry, Types, Text).Error == Message;
	           });
}

void BM_SceneEntityManyKeys(benchmark::State& State)
{
	TimeNestedSceneKeys(State, R"({"format":"korvo-scene","version":1,"entities":[)", "]}",
	                    "Entity 0: unknown key 'k0' (an entity only has 'components')");
}

void BM_SceneComponentManyKeys(benchmark::State& State)
{
	// The suffix closes, in order, the components, the entity, the list and the document.
	TimeNestedSceneKeys(State, R"({"format":"korvo-scene","version":1,"entities":[{"components":{"Transform":)", "}}]}",
	                    "Entity 0: component 'Transform' has no field 'k0'");
}

void BM_MaterialManyKeys(benchmark::State& State)
{
	const std::string Text = MakeManyKeysText(MaxMaterialFileBytes);
	// Here the expected answer is acceptance: the unknown keys must not make the parse fail.
	TimeAnswer(State, [&] { return ParseMaterialAsset(Text).bOk; });
}

void BM_AnimationSidecarManyKeys(benchmark::State& State)
{
	const std::filesystem::path File = WriteScratchFile("Hero.glb.kanim", MakeManyKeysText(MaxAnimationSidecarBytes));
	const FAnimationRig Rig;
	// The sidecar is looked up from the model name and folder, so the scratch file must be named
	// "Hero.glb" plus ".kanim". This reader, too, is expected to accept the keys.
	TimeAnswer(State, [&] { return LoadAnimationSidecar("Hero.glb", File.parent_path(), Rig).bOk; });
	std::filesystem::remove_all(File.parent_path());
}

void BM_GameManifestManyKeys(benchmark::State& State)
{
	const std::filesystem::path File = WriteScratchFile("Game.json", MakeManyKeysText(MaxGameManifestBytes));
	TimeAnswer(State, [&] { return LoadGameManifest(File).Error.find("unknown key 'k0'") != std::string::npos; });
	std::filesystem::remove_all(File.parent_path());
}

void BM_RecentProjectsManyKeys(benchmark::State& State)
{
	const std::filesystem::path File = WriteScratchFile("Recent.json", MakeManyKeysText(MaxRecentProjectsBytes));
	TimeAnswer(State, [&] { return FRecentProjects::Load(File).Error.find("wrong format") != std::string::npos; });
	std::filesystem::remove_all(File.parent_path());
}

void BM_DisplayPreferenceManyKeys(benchmark::State& State)
{
	const std::filesystem::path File = WriteScratchFile("Display.json", MakeManyKeysText(65536));
	// An empty optional is the expected refusal; it carries no sentence to compare.
	TimeAnswer(State, [&] { return !LoadDisplayPreference(File).has_value(); });
	std::filesystem::remove_all(File.parent_path());
}

void BM_ScreenManyKeys(benchmark::State& State)
{
	const std::string Text = MakeManyKeysText(MaxUiScreenFileBytes);
	// Any refusal counts, whatever its message.
	TimeAnswer(State, [&] { return !ParseUiDocument(Text).bOk; });
}

void BM_CollisionManyKeys(benchmark::State& State)
{
	const std::string Text = MakeManyKeysText(MaxCollisionFileBytes);
	TimeAnswer(State, [&] { return !ParseCollisionSet(Text).bOk; });
}

void BM_GltfSharedAccessor(benchmark::State& State)
{
	// Expanded separately, 2,000 primitives of 1,048,572 bytes would take about 2.1 GB of
	// positions, from a text of roughly 1.5 MB. The loader must refuse with its limit message.
	const std::string Text = MakeSharedAccessorGltf(2000);
	// The span only views Text, which must stay alive and unchanged while the loop runs.
	const std::span<const std::uint8_t> Bytes(reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size());
	TimeAnswer(State, [&]
	           { return LoadGltfFromMemory(Bytes, ".").Error.find("would exceed the limit of") != std::string::npos; });
}
} // namespace

// A fixed count of three stops the library from choosing its own number of iterations; building
// the input stays outside the timed loop.
BENCHMARK(BM_SceneManyKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SceneEntityManyKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SceneComponentManyKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MaterialManyKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnimationSidecarManyKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GameManifestManyKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecentProjectsManyKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DisplayPreferenceManyKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScreenManyKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CollisionManyKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GltfSharedAccessor)->Unit(benchmark::kMillisecond)->Iterations(3);
