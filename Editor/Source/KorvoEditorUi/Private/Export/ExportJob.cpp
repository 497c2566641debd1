/*
 * Runs an export on a worker thread and keeps its outcome under a mutex until TakeResult moves it
 * out. Run stores the result before it clears bRunning, so whoever sees the job stopped finds the
 * result in place. Start and the destructor join the old thread first, because assigning to or
 * destroying a joinable std::thread ends the program.
 */
#include "KorvoEditorUi/Export/ExportJob.h"

#include <exception>
#include <string>

FExportJob::FExportJob(FExportFunction InExport) : Export(std::move(InExport)) {}

FExportJob::~FExportJob()
{
	Wait();
}

FStatus FExportJob::Start(FGameManifest Manifest, FExportOptions Options)
{
	if (bRunning.load())
	{
		return FStatus::Failure("An export is already running");
	}
	Wait();
	{
		const std::lock_guard Lock(ResultMutex);
		Result.reset();
	}
	bCancelRequested.store(false);
	bRunning.store(true);
	Options.CancelRequested = &bCancelRequested;
	Worker = std::thread(&FExportJob::Run, this, std::move(Manifest), std::move(Options));
	return FStatus::Success();
}

void FExportJob::Run(FGameManifest Manifest, FExportOptions Options)
{
	TResult<FExportReport> Finished;
	// An exception that left the thread function would end the program, so each one becomes a
	// failed result.
	try
	{
		Finished = Export(Manifest, Options);
	}
	catch (const std::exception& Error)
	{
		Finished =
		    TResult<FExportReport>::Failure(std::string("The export stopped on an unexpected error: ") + Error.what());
	}
	catch (...)
	{
		Finished = TResult<FExportReport>::Failure("The export stopped on an unexpected error.");
	}
	{
		const std::lock_guard Lock(ResultMutex);
		Result = std::move(Finished);
	}
	bRunning.store(false);
}

std::optional<TResult<FExportReport>> FExportJob::TakeResult()
{
	const std::lock_guard Lock(ResultMutex);
	std::optional<TResult<FExportReport>> Taken = std::move(Result);
	// A moved-from optional still holds a value; without the reset a second call would return an
	// emptied result.
	Result.reset();
	return Taken;
}

void FExportJob::Wait()
{
	if (Worker.joinable())
	{
		Worker.join();
	}
}
