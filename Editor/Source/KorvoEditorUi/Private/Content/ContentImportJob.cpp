/*
 * Runs one import at a time on a worker thread, counts progress in shared state and hands the
 * finished report over under a mutex. Destruction waits for a running import to end.
 */
#include "KorvoEditorUi/Content/ContentImportJob.h"

#include <exception>

FContentImportJob::~FContentImportJob()
{
	Wait();
}

FStatus FContentImportJob::Start(std::filesystem::path ContentFolder, std::string InTargetFolder,
                                 std::vector<std::filesystem::path> Sources)
{
	if (bRunning.load())
	{
		return FStatus::Failure("An import is already running.");
	}
	// A finished worker must still be joined, because assigning over a joinable std::thread ends
	// the program.
	Wait();
	{
		const std::lock_guard Lock(ReportMutex);
		Report.reset();
	}
	Progress.FilesDone = 0;
	Progress.FilesTotal = 0;
	TargetFolder = std::move(InTargetFolder);
	bRunning.store(true);
	Worker = std::thread(
	    [this, Content = std::move(ContentFolder), Target = TargetFolder, Files = std::move(Sources)]
	    {
		    FImportReport Finished;
		    try
		    {
			    Finished = Import(Content, Target, Files, &Progress);
		    }
		    catch (const std::exception& Error)
		    {
			    Finished.Messages.push_back(std::string("The import stopped on an unexpected error: ") + Error.what());
		    }
		    {
			    const std::lock_guard Lock(ReportMutex);
			    Report = std::move(Finished);
		    }
		    // Cleared last, so a caller that sees false finds the report already stored.
		    bRunning.store(false);
	    });
	return FStatus::Success();
}

std::optional<FImportReport> FContentImportJob::TakeReport()
{
	const std::lock_guard Lock(ReportMutex);
	std::optional<FImportReport> Taken = std::move(Report);
	// A moved-from optional still holds a value; without the reset the next call would return an
	// emptied report.
	Report.reset();
	return Taken;
}

void FContentImportJob::Wait()
{
	if (Worker.joinable())
	{
		Worker.join();
	}
}
