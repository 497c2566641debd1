#pragma once

// One content import at a time on a worker thread, so the editor's frame never waits on the
// copies. The main thread starts it, reads the progress every frame and takes the finished
// report once; the worker stores the report before it clears the running flag, so a caller
// that sees the job idle finds the report waiting. Destroying the job waits for the worker.

#include "KorvoCore/Result.h"
#include "KorvoEditorUi/Content/ContentImport.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class FContentImportJob
{
public:
	using FImport =
	    std::function<FImportReport(const std::filesystem::path& ContentFolder, std::string_view TargetFolder,
	                                const std::vector<std::filesystem::path>& Sources, FImportProgress* Progress)>;

	FContentImportJob() = default;
	// The work the worker runs in place of ImportContentFiles, so a test can hold an import running.
	explicit FContentImportJob(FImport InImport) : Import(std::move(InImport)) {}
	~FContentImportJob();
	FContentImportJob(const FContentImportJob&) = delete;
	FContentImportJob& operator=(const FContentImportJob&) = delete;

	// Fails with "An import is already running." while one runs.
	FStatus Start(std::filesystem::path ContentFolder, std::string TargetFolder,
	              std::vector<std::filesystem::path> Sources);
	bool IsRunning() const { return bRunning.load(); }
	const FImportProgress& GetProgress() const { return Progress; }
	// The folder the running or finished import copies into.
	const std::string& GetTargetFolder() const { return TargetFolder; }
	std::optional<FImportReport> TakeReport();
	void Wait();

private:
	FImport Import = ImportContentFiles;
	std::thread Worker;
	std::atomic<bool> bRunning{false};
	FImportProgress Progress;
	std::string TargetFolder;
	std::mutex ReportMutex;
	std::optional<FImportReport> Report;
};
