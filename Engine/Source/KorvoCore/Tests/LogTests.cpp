/*
 * Checks where FLog sends a line and which lines it drops. The sink and the minimum verbosity are
 * static state shared by the whole process, so a test that changes either has to put it back
 * before the next one runs. Without a sink a line goes to standard error as "[Level] Category:
 * Message" with a newline; with one, the sink gets the parts and standard error stays empty.
 */
#include "KorvoCore/Log.h"

#include "KorvoTest/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// Restores the level in the destructor, so an early return from a failed ASSERT cannot leave a
// raised minimum that silences later tests.
class FMinVerbosityGuard
{
public:
	FMinVerbosityGuard() : Saved(FLog::GetMinVerbosity()) {}
	~FMinVerbosityGuard() { FLog::SetMinVerbosity(Saved); }

private:
	ELogVerbosity Saved;
};
} // namespace

TEST(LogTests, WithoutSinkALineGoesToStandardError)
{
	testing::internal::CaptureStderr();
	FLog::Write(ELogVerbosity::Info, "Scene", "Loaded 'Main.kmap'.");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Info] Scene: Loaded 'Main.kmap'.\n");
}

TEST(LogTests, StandardErrorStopsAtANulByte)
{
	testing::internal::CaptureStderr();
	// The explicit lengths carry the text past the NUL into the view; a view made from the bare
	// literal would end at "Au" and prove nothing.
	FLog::Write(ELogVerbosity::Warning, std::string_view("Au\0dio", 6), std::string_view("ab\0cd", 5));
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Warning] Au: ab\n");
}

TEST(LogTests, MinimumLevelDropsLowerLines)
{
	FMinVerbosityGuard Guard;
	FLogCapture Capture;
	FLog::SetMinVerbosity(ELogVerbosity::Warning);
	EXPECT_EQ(FLog::GetMinVerbosity(), ELogVerbosity::Warning);
	FLog::Write(ELogVerbosity::Trace, "T", "trace");
	FLog::Write(ELogVerbosity::Info, "T", "info");
	FLog::Write(ELogVerbosity::Warning, "T", "warning");
	FLog::Write(ELogVerbosity::Error, "T", "error");
	EXPECT_EQ(Capture.TakeMessages(), (std::vector<std::string>{"warning", "error"}));
}

TEST(LogTests, SinkReceivesExactViewsAndNothingReachesStandardError)
{
	FLogCapture Capture;
	testing::internal::CaptureStderr();
	const std::string Buffer = "RendererXYZ";
	// The two views touch inside one buffer with no NUL between them, so a sink given bare
	// pointers would see "RendererXYZ" instead of "Renderer" and "XY".
	FLog::Write(ELogVerbosity::Error, std::string_view(Buffer.data(), 8), std::string_view(Buffer.data() + 8, 2));
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	const std::vector<FCapturedLine> Lines = Capture.Take();
	ASSERT_EQ(Lines.size(), 1u);
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Error);
	EXPECT_EQ(Lines[0].Category, "Renderer");
	EXPECT_EQ(Lines[0].Message, "XY");
}

TEST(LogTests, VerbosityNames)
{
	const std::pair<int, const char*> Cases[] = {{0, "Trace"}, {1, "Info"},    {2, "Warning"},
	                                             {3, "Error"}, {4, "Unknown"}, {255, "Unknown"}};
	for (const auto& [Value, Name] : Cases)
	{
		EXPECT_STREQ(FLog::ToString(static_cast<ELogVerbosity>(Value)), Name) << Value;
	}
}

TEST(LogTests, SinkMayReplaceItselfWithoutDeadlock)
{
	int Calls = 0;
	FLog::SetSink(
	    [&Calls](ELogVerbosity, std::string_view, std::string_view)
	    {
		    ++Calls;
		    // Replacing the sink from inside its own call would hang if Write held a non-recursive
		    // lock that SetSink also takes.
		    FLog::SetSink(nullptr);
	    });
	FLog::Write(ELogVerbosity::Info, "A", "first");
	testing::internal::CaptureStderr();
	FLog::Write(ELogVerbosity::Info, "A", "second");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Info] A: second\n");
	EXPECT_EQ(Calls, 1);
}
