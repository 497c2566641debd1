#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

// A scene of exactly the readers' limit is saved and opens again; one byte more is refused
// before anything is written, and an earlier file stays as it was.
TEST(SceneFileSizeTests, TheWriterRefusesWhatTheReaderWouldRefuse)
{
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	FRegistry Registry;
	FNameComponent& Name = Registry.Add<FNameComponent>(Registry.CreateEntity());
	Name.Name = "x";
	const std::size_t Overhead = SaveSceneToString(Registry, Types).Value.size() - 1;
	Name.Name.assign(MaxSceneFileBytes - Overhead, 'x');

	const FTempFolder Folder;
	const std::filesystem::path Target = Folder.Get() / "Level.kmap";
	const FStatus Saved = SaveSceneToFile(Registry, Types, Target);
	ASSERT_TRUE(Saved) << Saved.Error;
	ASSERT_EQ(std::filesystem::file_size(Target), MaxSceneFileBytes);
	FRegistry Reloaded;
	const TResult<std::vector<FEntity>> Loaded = LoadSceneFromFile(Reloaded, Types, Target);
	ASSERT_TRUE(Loaded) << Loaded.Error;

	Folder.Write("Level.kmap", "earlier");
	Name.Name.push_back('x');
	EXPECT_EQ(SaveSceneToFile(Registry, Types, Target).Error,
	          fmt::format("The scene would have {} bytes, more than the limit of {} bytes (32 MiB) a scene file may "
	                      "have, so nothing was written",
	                      MaxSceneFileBytes + 1, MaxSceneFileBytes));
	EXPECT_EQ(FTempFolder::Read(Target), "earlier");
	std::vector<std::string> Names;
	for (const std::filesystem::directory_entry& Entry : std::filesystem::directory_iterator(Folder.Get()))
	{
		Names.push_back(Entry.path().filename().string());
	}
	EXPECT_EQ(Names, std::vector<std::string>{"Level.kmap"}) << "no temporary file of any name was made";
	EXPECT_FALSE(CheckSceneFileSize(MaxSceneFileBytes + 1));
	EXPECT_TRUE(CheckSceneFileSize(MaxSceneFileBytes));
}
