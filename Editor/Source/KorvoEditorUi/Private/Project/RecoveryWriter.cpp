/*
 * Writes a recovery copy of a project in the background, one at a time. Start hands a snapshot to
 * std::async, and the status then sits in Pending until TakeResult polls for it without blocking
 * or Wait blocks for it; each status is handed out once.
 */
#include "KorvoEditorUi/Project/RecoveryWriter.h"

#include "KorvoEditorUi/Project/Recovery.h"

#include "KorvoCore/Assert.h"

#include <chrono>
#include <system_error>
#include <utility>

namespace
{
FStatus WriteSnapshot(const FRegistry& Snapshot, const FTypeRegistry& Types, const std::filesystem::path& ProjectFolder,
                      const std::string& Scene, const std::string& Stamp)
{
	return WriteRecovery(ProjectFolder, Scene, Snapshot, Types, Stamp);
}
} // namespace

FRecoveryWriter::~FRecoveryWriter()
{
	Wait();
}

void FRecoveryWriter::Start(std::unique_ptr<FRegistry> Snapshot, const FTypeRegistry& Types,
                            std::filesystem::path ProjectFolder, std::string Scene, std::string Stamp)
{
	CORE_CHECK(!IsBusy(), "A recovery copy is still being written");
	CORE_CHECK(Snapshot != nullptr, "A recovery copy needs a snapshot");
	Finished.reset();
	// Shared ownership keeps the snapshot alive for both the task and the catch path.
	std::shared_ptr<const FRegistry> Shared = std::move(Snapshot);
	try
	{
		// Types is captured by reference and must outlive the write.
		Pending = std::async(std::launch::async, [Shared, &Types, ProjectFolder, Scene, Stamp]
		                     { return WriteSnapshot(*Shared, Types, ProjectFolder, Scene, Stamp); });
	}
	catch (const std::system_error&)
	{
		// Without a new thread, the write happens here and blocks the caller.
		Finished = WriteSnapshot(*Shared, Types, ProjectFolder, Scene, Stamp);
	}
}

std::optional<FStatus> FRecoveryWriter::TakeResult()
{
	if (Pending.valid() && Pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
	{
		Finished = Pending.get();
	}
	return std::exchange(Finished, std::nullopt);
}

std::optional<FStatus> FRecoveryWriter::Wait()
{
	if (Pending.valid())
	{
		Finished = Pending.get();
	}
	return std::exchange(Finished, std::nullopt);
}
