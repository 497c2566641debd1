#include "KorvoEditorUi/Export/ExportJob.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <stdexcept>

namespace
{
// An export that waits until the test lets it finish.
struct FGate
{
	std::mutex Mutex;
	std::condition_variable Changed;
	bool bOpen = false;
	// Changed only under Mutex; it is reported as FilesCopied, so a result tells which run made
	// it.
	int Runs = 0;

	TResult<FExportReport> Run(const FGameManifest& Manifest)
	{
		std::unique_lock Lock(Mutex);
		// The predicate is tested before sleeping, so a gate opened earlier lets a run straight
		// through. Nothing closes it again, which is why the later starts below need no second
		// Open.
		Changed.wait(Lock, [this] { return bOpen; });
		++Runs;
		if (Manifest.Name == "Broken")
		{
			return TResult<FExportReport>::Failure("The disk is full");
		}
		FExportReport Report;
		Report.FilesCopied = static_cast<std::uint32_t>(Runs);
		return TResult<FExportReport>::Success(Report);
	}
	void Open()
	{
		const std::lock_guard Lock(Mutex);
		bOpen = true;
		Changed.notify_all();
	}
};

FGameManifest Named(const char* Name)
{
	FGameManifest Manifest;
	Manifest.Name = Name;
	return Manifest;
}
} // namespace

TEST(ExportJob, HandsEachResultOutOnceAndRefusesASecondStart)
{
	FGate Gate;
	FExportJob Job([&Gate](const FGameManifest& Manifest, const FExportOptions&) { return Gate.Run(Manifest); });
	EXPECT_FALSE(Job.TakeResult());
	ASSERT_TRUE(Job.Start(Named("Game"), {}));
	// Certain and not a matter of timing: the worker cannot pass the closed gate.
	EXPECT_TRUE(Job.IsRunning());
	EXPECT_EQ(Job.Start(Named("Game"), {}).Error, "An export is already running");
	Gate.Open();
	Job.Wait();
	EXPECT_FALSE(Job.IsRunning());
	const auto Result = Job.TakeResult();
	ASSERT_TRUE(Result);
	// One run, so the refused second start never reached the export function.
	EXPECT_EQ(Result->Value.FilesCopied, 1u);
	EXPECT_FALSE(Job.TakeResult());

	// A start without taking the last result drops it.
	ASSERT_TRUE(Job.Start(Named("Game"), {}));
	Job.Wait();
	ASSERT_TRUE(Job.Start(Named("Broken"), {}));
	Job.Wait();
	const auto Failed = Job.TakeResult();
	ASSERT_TRUE(Failed);
	EXPECT_EQ(Failed->Error, "The disk is full");
	EXPECT_FALSE(Job.TakeResult());
}

TEST(ExportJob, AnExceptionBecomesAFailedResult)
{
	FExportJob Job([](const FGameManifest&, const FExportOptions&) -> TResult<FExportReport>
	               { throw std::runtime_error("bad_alloc somewhere"); });
	// The function runs on another thread, where an exception that escaped would end the whole
	// process; the job has to turn it into a result.
	ASSERT_TRUE(Job.Start(Named("Game"), {}));
	Job.Wait();
	EXPECT_FALSE(Job.IsRunning());
	const auto Result = Job.TakeResult();
	ASSERT_TRUE(Result);
	EXPECT_EQ(Result->Error, "The export stopped on an unexpected error: bad_alloc somewhere");
}

TEST(ExportJob, CancelReachesTheExportAndDestroyingWaits)
{
	// Declared outside the block because the worker writes to it until the job is destroyed.
	std::atomic<bool> bSawCancel{false};
	{
		FExportJob Job(
		    [&bSawCancel](const FGameManifest&, const FExportOptions& Options)
		    {
			    // The test passes empty options, so the flag read here is the one the job's Cancel
			    // sets.
			    while (!Options.CancelRequested->load())
			    {
				    std::this_thread::yield();
			    }
			    bSawCancel = true;
			    return TResult<FExportReport>::Failure("The export was cancelled");
		    });
		ASSERT_TRUE(Job.Start(Named("Game"), {}));
		// There is no Wait on purpose: the flag is certain to be set after the block only if the
		// job's destructor waits for the worker.
		Job.Cancel();
	}
	EXPECT_TRUE(bSawCancel);
}
