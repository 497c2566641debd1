#pragma once

// One game export at a time on a worker thread. The owner (the exporter window's thread)
// starts it, polls IsRunning every frame and takes the finished result once from a slot the
// worker fills under a lock; the worker stores its result before it clears the running flag,
// so a caller that sees the job idle finds the result waiting. An exception leaving the export
// becomes a failed result. Cancelling stops the export before its next file; destroying the
// job waits for the worker.

#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Export/GameExport.h"
#include "KorvoGame/GameManifest.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

using FExportFunction = std::function<TResult<FExportReport>(const FGameManifest&, const FExportOptions&)>;

class FExportJob
{
public:
	// Export is what the worker runs; ExportGame unless a caller needs another.
	explicit FExportJob(FExportFunction InExport = ExportGame);
	~FExportJob();
	FExportJob(const FExportJob&) = delete;
	FExportJob& operator=(const FExportJob&) = delete;

	// Fails with "An export is already running" while one runs; an untaken earlier result is dropped.
	FStatus Start(FGameManifest Manifest, FExportOptions Options);
	bool IsRunning() const { return bRunning.load(); }
	std::optional<TResult<FExportReport>> TakeResult();
	void Wait();
	// The running export ends before its next file with a failed result.
	void Cancel() { bCancelRequested.store(true); }

private:
	void Run(FGameManifest Manifest, FExportOptions Options);

	FExportFunction Export;
	std::thread Worker;
	std::atomic<bool> bRunning{false};
	std::atomic<bool> bCancelRequested{false};
	std::mutex ResultMutex;
	std::optional<TResult<FExportReport>> Result;
};
