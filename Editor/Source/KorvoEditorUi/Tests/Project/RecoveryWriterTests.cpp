#include "KorvoEditorUi/Project/RecoveryWriter.h"

#include "KorvoCore/SceneFile.h"
#include "KorvoEditorUi/Project/Recovery.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace
{
struct FGateComponent
{
	bool bOpen = false;
};

constexpr const char* SceneFile = "Content/Scenes/Main.kmap";
} // namespace

// A copy written in the background is on disk whenever the editor goes on from it: when it
// quits, or when it takes a copy of its own at once and must not have it overwritten by the
// older one still on its way.
TEST(RecoveryWriterTests, TheBackgroundCopyIsOnDiskBeforeTheEditorGoesOn)
{
	struct FCase
	{
		const char* Name;
		// Runs after the background copy started, while it is held back; gives the text the
		// copy on disk must then hold.
		std::function<std::string(std::unique_ptr<FRecoveryWriter>&, const std::filesystem::path&)> GoOn;
	};
	const FCase Cases[] = {
	    {"the editor quits",
	     [](std::unique_ptr<FRecoveryWriter>& Writer, const std::filesystem::path&)
	     {
		     Writer.reset();
		     return std::string();
	     }},
	    {"the editor takes a copy at once",
	     [](std::unique_ptr<FRecoveryWriter>& Writer, const std::filesystem::path& Project)
	     {
		     const std::optional<FStatus> Waited = Writer->Wait();
		     EXPECT_TRUE(Waited.has_value()) << "the copy's outcome is handed out";
		     EXPECT_TRUE(Waited && *Waited) << (Waited ? Waited->Error : "");
		     const std::string Newer = "{\"format\": \"korvo-scene\", \"version\": 1, \"entities\": [], \"newer\": 1}";
		     EXPECT_TRUE(WriteRecovery(Project, SceneFile, Newer, "20240102-030406"));
		     return Newer;
	     }},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FTempFolder Project;
		FTypeRegistry Types;
		Types.Register<FGateComponent>("Gate").Field("Open", &FGateComponent::bOpen);
		auto Snapshot = std::make_unique<FRegistry>();
		Snapshot->Add<FGateComponent>(Snapshot->CreateEntity());
		const std::string Older = SaveSceneToString(*Snapshot, Types).Value;

		// The copy's writing waits at the gate's field until the gate opens.
		std::promise<void> Opening;
		const std::shared_future<void> Opened = Opening.get_future().share();
		FFieldInfo& Field = Types.GetAll().front()->Fields.front();
		Field.Get = [Opened, Read = Field.Get](const void* Component)
		{
			Opened.wait();
			return Read(Component);
		};
		auto Writer = std::make_unique<FRecoveryWriter>();
		Writer->Start(std::move(Snapshot), Types, Project.Get(), SceneFile, "20240102-030405");
		std::thread Opener(
		    [&Opening]
		    {
			    // Long enough that whatever does not wait for the copy goes on before it is written.
			    std::this_thread::sleep_for(std::chrono::milliseconds(200));
			    Opening.set_value();
		    });
		std::string Expected = Case.GoOn(Writer, Project.Get());
		Opener.join();
		Writer.reset();

		const std::optional<FRecoveryInfo> Found = FindRecovery(Project.Get());
		ASSERT_TRUE(Found.has_value());
		EXPECT_EQ(FTempFolder::Read(Found->AutosaveFile), Expected.empty() ? Older : Expected);
	}
}
