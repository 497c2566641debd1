/*
 * Pins what TResult and FStatus promise their callers: the state each starts in, how a message
 * survives ToStatus and copying, and who owns the value. A default TResult is a failure and a
 * default FStatus a success, both with an empty Error, so callers must test the object itself and
 * never judge success by an empty message.
 */
#include "KorvoCore/Result.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct FRecord
{
	int Count = 7;
	std::string Name = "default";
};
} // namespace

TEST(ResultTests, DefaultResultIsAnEmptyFailureAndDefaultStatusIsSuccess)
{
	const TResult<unsigned int> Result;
	EXPECT_FALSE(Result);
	EXPECT_TRUE(Result.Error.empty());
	EXPECT_EQ(Result.Value, 0u);
	EXPECT_TRUE(FStatus());
}

TEST(ResultTests, FailureWithEmptyMessageIsStillAFailure)
{
	const TResult<int> Result = TResult<int>::Failure("");
	EXPECT_FALSE(Result);
	const FStatus Status = Result.ToStatus();
	EXPECT_FALSE(Status);
	EXPECT_EQ(Status.Error, "");
}

TEST(ResultTests, FailureOfARecordKeepsTheRecordDefaults)
{
	const TResult<FRecord> Result = TResult<FRecord>::Failure("Cannot read 'a.kmap'.");
	EXPECT_EQ(Result.Value.Count, 7);
	EXPECT_EQ(Result.Value.Name, "default");
	EXPECT_EQ(Result.Error, "Cannot read 'a.kmap'.");
}

TEST(ResultTests, SuccessTakesOwnershipOfAMoveOnlyValue)
{
	auto Shared = std::make_shared<int>(5);
	std::weak_ptr<int> Watch = Shared;
	// The unique_ptr makes the value move-only, while the shared_ptr inside it lets Watch see when
	// the object dies. Moving Shared in leaves Owner as the sole route to the int, so Watch
	// expires exactly when the result that took Owner is destroyed.
	auto Owner = std::make_unique<std::shared_ptr<int>>(std::move(Shared));
	{
		TResult<std::unique_ptr<std::shared_ptr<int>>> Result =
		    TResult<std::unique_ptr<std::shared_ptr<int>>>::Success(std::move(Owner));
		EXPECT_EQ(Owner, nullptr);
		ASSERT_TRUE(Result);
		EXPECT_FALSE(Watch.expired());
	}
	EXPECT_TRUE(Watch.expired()) << "destroying the result must destroy the owned object";
}

TEST(ResultTests, ToStatusOfSuccessKeepsTheValue)
{
	const TResult<std::string> Result = TResult<std::string>::Success("kept");
	const FStatus Status = Result.ToStatus();
	EXPECT_TRUE(Status);
	EXPECT_TRUE(Status.Error.empty());
	EXPECT_EQ(Result.Value, "kept");
}

TEST(ResultTests, CopiesCarryTheSameMessage)
{
	const FStatus Status = FStatus::Failure("Sound 'a.wav' is missing.");
	const FStatus Copy = Status;
	EXPECT_FALSE(Copy);
	EXPECT_EQ(Copy.Error, Status.Error);
	const TResult<int> Result = TResult<int>::Failure("x 'y'");
	const TResult<int> ResultCopy = Result;
	EXPECT_EQ(ResultCopy.Error, "x 'y'");
}
