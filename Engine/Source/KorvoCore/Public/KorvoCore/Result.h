#pragma once

// The outcome of every fallible operation: a value or one English sentence saying what
// went wrong. Callers add context only in front ("Failed to load the scripts: " + Error)
// and never parse a message. Plain records, cheap to move, no exceptions.

#include <string>
#include <utility>

struct FStatus
{
	bool bOk = true;
	std::string Error;

	static FStatus Success() { return FStatus(); }

	static FStatus Failure(std::string Message)
	{
		FStatus Status;
		Status.bOk = false;
		Status.Error = std::move(Message);
		return Status;
	}

	explicit operator bool() const { return bOk; }
};

template <typename T> class TResult
{
public:
	bool bOk = false;
	std::string Error;
	T Value{};

	static TResult Success(T InValue)
	{
		TResult Result;
		Result.bOk = true;
		Result.Value = std::move(InValue);
		return Result;
	}

	static TResult Failure(std::string Message)
	{
		TResult Result;
		Result.Error = std::move(Message);
		return Result;
	}

	explicit operator bool() const { return bOk; }

	FStatus ToStatus() const { return bOk ? FStatus::Success() : FStatus::Failure(Error); }
};
