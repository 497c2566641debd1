#include "KorvoEditorUi/Shell/EngineLogBridge.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
TEST(EngineLogBridge, RendererProblemsReachTheEditorLogFromAnyThread)
{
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
		Loader.join();
		EXPECT_TRUE(Log.Lines.empty()) << "nothing moves until the main thread asks";
		Bridge.MoveInto(Log);
	}
	ASSERT_EQ(Log.Lines.size(), 2u);
	EXPECT_EQ(Log.Lines[0].Level, EEditorLogLevel::Error);
	EXPECT_EQ(Log.Lines[0].Text,
	          "Cannot load model 'Props/Box.gltf': Cannot read 'Crate.bin': No such file or directory");
	EXPECT_EQ(Log.Lines[1].Level, EEditorLogLevel::Warning);
	FLog::Write(ELogVerbosity::Error, "Renderer", "after the bridge");
	EXPECT_EQ(Log.Lines.size(), 2u) << "a bridge that is gone takes nothing";
}
} // namespace
