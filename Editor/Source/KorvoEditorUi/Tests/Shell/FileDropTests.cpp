/*
 * Feeds file drops to OnFileDrop and reads back the paths and refusals it sorted them into. Both
 * results outlive the call that made them, so each take sees what gathered since the one before. A
 * last test checks that a menu update on Linux leaves no native menu and no actions.
 */
#include "KorvoEditorUi/Shell/FileDrop.h"

#include "KorvoEditorUi/Shell/NativeMenu.h"

#include <gtest/gtest.h>

TEST(FileDrop, DropsWaitInOrderUntilTaken)
{
	// Empties the queue first, since the tests of one process share it.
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
	EXPECT_TRUE(TakeRefusedDrops().empty());

	// A name with a control character never becomes a path; the others of the drop still do.
	const char* Mixed[] = {"/home/u/evil\n.png", "/home/u/Good.png"};
	OnFileDrop(nullptr, 2, Mixed);
	EXPECT_EQ(TakeDroppedFiles(), std::vector<std::filesystem::path>{"/home/u/Good.png"});
	// The byte is counted from 0: "/home/u/" fills 0 to 7, "evil" 8 to 11, so the newline is byte
	// 12.
	EXPECT_EQ(TakeRefusedDrops(),
	          std::vector<std::string>{"Cannot import a dropped file: The dropped file's name holds a control character "
	                                   "(byte 12 is 0x0A); a path cannot hold one"});
}

TEST(NativeMenu, LinuxHasNoNativeMenu)
{
	NativeMenu::Update(BuildEditorMenuBar(FMenuState{}));
	EXPECT_FALSE(NativeMenu::IsAvailable());
	EXPECT_TRUE(NativeMenu::TakeActions().empty());
}
