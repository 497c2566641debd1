#pragma once

// Writes a recovery copy (WriteRecovery) on a thread of its own from a snapshot of the scene's
// registry, so the editor's frame pays only for taking the snapshot while a large scene's text
// is made and written. One copy at a time. Main thread; the destructor waits for the copy.

#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>

class FRecoveryWriter
{
public:
	FRecoveryWriter() = default;
	~FRecoveryWriter();
	FRecoveryWriter(const FRecoveryWriter&) = delete;
	FRecoveryWriter& operator=(const FRecoveryWriter&) = delete;

	// Starts writing the snapshot's scene; Types must outlive the write. A copy still being
	// written is a programming error. When no thread can be started the copy is written here.
	void Start(std::unique_ptr<FRegistry> Snapshot, const FTypeRegistry& Types, std::filesystem::path ProjectFolder,
	           std::string Scene, std::string Stamp);

	bool IsBusy() const { return Pending.valid(); }

	// The outcome of the last copy once it is written, handed out once; empty while it is
	// being written and when none was started.
	std::optional<FStatus> TakeResult();

	// Waits for the copy being written and hands out its outcome; empty when none was started.
	std::optional<FStatus> Wait();

private:
	std::future<FStatus> Pending;
	std::optional<FStatus> Finished;
};
