#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

namespace
{
// What a large level holds: named cubes placed on a grid, each with its own tint.
void FillWithCubes(FRegistry& Registry, std::size_t Count)
{
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FNameComponent>(Entity).Name = fmt::format("Cube {}", Index);
		FTransformComponent& Transform = Registry.Add<FTransformComponent>(Entity);
		Transform.Position = {static_cast<float>(Index % 1000) * 1.5f, 0.25f, static_cast<float>(Index / 1000) * 1.5f};
		Transform.Scale = {0.75f, 1.25f, 0.75f};
		Registry.Add<FModelComponent>(Entity).Tint = {0.5f, static_cast<float>(Index % 7) / 7.0f, 0.25f};
	}
}
} // namespace

// A scene past the 32 MiB that once bounded scene files saves and opens again whole: the bound
// sits above what a scene the editor can hold reaches.
TEST(SceneFileSizeTests, ASceneOfEightyThousandCubesSavesAndOpensAgain)
{
	constexpr std::size_t Cubes = 80'000;
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	FRegistry Registry;
	FillWithCubes(Registry, Cubes);

	const FTempFolder Folder;
	const std::filesystem::path Target = Folder.Write("Level.kmap", "earlier");
	const FStatus Saved = SaveSceneToFile(Registry, Types, Target);
	ASSERT_TRUE(Saved) << Saved.Error;
	ASSERT_GT(std::filesystem::file_size(Target), 32ull << 20);
	// Counted over the forty parts the writer splits the entities into, as the save's bound is.
	const TResult<std::uint64_t> Measured = MeasureSceneText(Registry, Types);
	ASSERT_TRUE(Measured) << Measured.Error;
	EXPECT_EQ(Measured.Value, std::filesystem::file_size(Target)) << "the measure is what a save writes";

	FRegistry Reloaded;
	const TResult<std::vector<FEntity>> Loaded = LoadSceneFromFile(Reloaded, Types, Target);
	ASSERT_TRUE(Loaded) << Loaded.Error;
	ASSERT_EQ(Loaded.Value.size(), Cubes);
	EXPECT_EQ(Reloaded.Get<FNameComponent>(Loaded.Value.back()).Name, fmt::format("Cube {}", Cubes - 1));
	EXPECT_EQ(Reloaded.Get<FTransformComponent>(Loaded.Value.back()).Position.z,
	          static_cast<float>((Cubes - 1) / 1000) * 1.5f);
	const TResult<std::string> Again = SaveSceneToString(Reloaded, Types);
	ASSERT_TRUE(Again) << Again.Error;
	EXPECT_TRUE(Again.Value == FTempFolder::Read(Target)) << "the scene came back as it was saved";
}

// Every scene writer asks the bound before writing, so no saved scene is one the readers
// refuse; a file above it is refused by its size alone, at once, with a sentence.
TEST(SceneFileSizeTests, TheBoundIsTheSameForWritersAndReadersAndAHugeFileIsRefusedUnread)
{
	EXPECT_TRUE(CheckSceneFileSize(MaxSceneFileBytes));
	EXPECT_EQ(CheckSceneFileSize(MaxSceneFileBytes + 1).Error,
	          fmt::format("The scene would have {} bytes, more than the limit of {} bytes (1 GiB) a scene file may "
	                      "have, so nothing was written",
	                      MaxSceneFileBytes + 1, MaxSceneFileBytes));
	EXPECT_TRUE(CheckSceneFileSize(400ull << 20)) << "a scene of a million entities";

	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	const FTempFolder Folder;
	struct FCase
	{
		const char* Name;
		std::uint64_t Bytes;
	};
	const FCase Cases[] = {
	    {"one byte over", MaxSceneFileBytes + 1},
	    {"far over", 64ull << 30},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// Sparse: reading it whole would take its size in memory and seconds.
		const std::filesystem::path Huge = Folder.Write("Huge.kmap", "");
		std::filesystem::resize_file(Huge, Case.Bytes);
		FRegistry Registry;
		EXPECT_EQ(
		    LoadSceneFromFile(Registry, Types, Huge).Error,
		    fmt::format("Scene file '{}' is larger than the limit of {} bytes", Huge.string(), MaxSceneFileBytes));
		EXPECT_EQ(Registry.GetAliveCount(), 0u);
	}
}
