/*
 * Checks how log lines written by the engine on any thread reach the editor's log. The bridge
 * holds them back until MoveInto is called, which hands them over in the order written and leaves
 * the bridge empty. Of the loader's lines, the renderer's error and warning pass, while its info
 * line and another category's warning do not.
 */
#include "KorvoEditorUi/Shell/EngineLogBridge.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
TEST(EngineLogBridge, RendererProblemsReachTheEditorLogFromAnyThread)
{
	// The log is declared outside the block, so it outlives the bridge and can still be checked
	// after the bridge is destroyed.
	FEditorLog Log(100);
	{
		FEngineLogBridge Bridge;
		std::thread Loader(
		    []
		    {
			    FLog::Write(ELogVerbosity::Error, "Renderer",
			                "Cannot load model 'Props/Box.gltf': Cannot read 'Crate.bin': No such file or directory");
			    FLog::Write(ELogVerbosity::Info, "Renderer", "Loaded 3 models");
			    FLog::Write(ELogVerbosity::Warning, "Audio", "No device");
			    FLog::Write(ELogVerbosity::Warning, "Renderer", "Texture 'Grass.png' is missing");
		    });
		// Joining guarantees that the loader's four lines have been written before they are moved.
		Loader.join();
		// Written after the loader's lines: they come after it only if they wait for the main thread.
		Log.Add(EEditorLogLevel::Info, "Opened the project");
		Bridge.MoveInto(Log);
		// The second call must find nothing left; a bridge that kept its lines would give five
		// here.
		Bridge.MoveInto(Log);
	}
	ASSERT_EQ(Log.Lines.size(), 3u) << "each line arrives once";
	EXPECT_EQ(Log.Lines[0].Text, "Opened the project") << "nothing moves until the main thread asks";
	EXPECT_EQ(Log.Lines[1].Level, EEditorLogLevel::Error);
	EXPECT_EQ(Log.Lines[1].Text,
	          "Cannot load model 'Props/Box.gltf': Cannot read 'Crate.bin': No such file or directory");
	EXPECT_EQ(Log.Lines[2].Level, EEditorLogLevel::Warning);
	EXPECT_EQ(Log.Lines[2].Text, "Texture 'Grass.png' is missing");
	FLog::Write(ELogVerbosity::Error, "Renderer", "after the bridge");
	EXPECT_EQ(Log.Lines.size(), 3u) << "a bridge that is gone takes nothing";
}
} // namespace
