#include "KorvoEditorUi/Shell/FileDrop.h"

#include "KorvoEditorUi/Shell/NativeMenu.h"

#include <gtest/gtest.h>

TEST(FileDrop, DropsWaitInOrderUntilTaken)
{
	TakeDroppedFiles();
	EXPECT_TRUE(TakeDroppedFiles().empty()) << "a frame without drops takes nothing";

	const char* First[] = {"/home/u/Tree.glb", "/home/u/Textures"};
	const char* Second[] = {"/home/u/N\xC3\xA4me with space.png"};
	OnFileDrop(nullptr, 2, First);
	OnFileDrop(nullptr, 1, Second);
	const std::vector<std::filesystem::path> Taken = TakeDroppedFiles();
	ASSERT_EQ(Taken.size(), 3u);
	EXPECT_EQ(Taken[0], "/home/u/Tree.glb");
	EXPECT_EQ(Taken[1], "/home/u/Textures") << "a folder is queued like a file";
	EXPECT_EQ(Taken[2], std::filesystem::u8path("/home/u/N\xC3\xA4me with space.png"));
	EXPECT_TRUE(TakeDroppedFiles().empty());
}

TEST(NativeMenu, LinuxHasNoNativeMenu)
{
	NativeMenu::Update(BuildEditorMenuBar(FMenuState{}));
	EXPECT_FALSE(NativeMenu::IsAvailable());
	EXPECT_TRUE(NativeMenu::TakeActions().empty());
}
