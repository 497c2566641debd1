#include "KorvoCore/FileRead.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <system_error>

namespace
{
FFileReadResult MakeFailure(EFileReadStep Step)
{
	FFileReadResult Result;
	Result.FailedStep = Step;
	return Result;
}
} // namespace

FFileReadResult ReadFileWithinLimit(const std::filesystem::path& File, std::uint64_t MaxBytes)
{
	std::error_code Error;
	const std::filesystem::file_status Status = std::filesystem::status(File, Error);
	if (Status.type() == std::filesystem::file_type::not_found)
	{
		return MakeFailure(EFileReadStep::Missing);
	}
	if (Error)
	{
		return MakeFailure(EFileReadStep::Read);
	}
	if (Status.type() != std::filesystem::file_type::regular)
	{
		return MakeFailure(EFileReadStep::NotRegular);
	}
	const std::uintmax_t Size = std::filesystem::file_size(File, Error);
	if (Error)
	{
		return MakeFailure(EFileReadStep::Read);
	}
	if (Size > MaxBytes)
	{
		return MakeFailure(EFileReadStep::TooLarge);
	}
	try
	{
		std::ifstream Stream(File, std::ios::binary);
		if (!Stream)
		{
			return MakeFailure(EFileReadStep::Read);
		}
		FFileReadResult Result;
		Result.Bytes.reserve(static_cast<std::size_t>(Size));
		// Read in pieces up to one byte past the limit: a file that grew since its size was
		// taken is read whole while it fits and refused, unread beyond that byte, when not.
		constexpr std::size_t PieceBytes = std::size_t(1) << 16;
		char Piece[PieceBytes];
		while (Stream)
		{
			const std::uint64_t Room = MaxBytes + 1 - Result.Bytes.size();
			const std::size_t Want = static_cast<std::size_t>(std::min<std::uint64_t>(Room, PieceBytes));
			Stream.read(Piece, static_cast<std::streamsize>(Want));
			Result.Bytes.append(Piece, static_cast<std::size_t>(Stream.gcount()));
			if (Result.Bytes.size() > MaxBytes)
			{
				return MakeFailure(EFileReadStep::TooLarge);
			}
		}
		if (Stream.bad())
		{
			return MakeFailure(EFileReadStep::Read);
		}
		return Result;
	}
	catch (const std::bad_alloc&)
	{
		return MakeFailure(EFileReadStep::Read);
	}
	catch (const std::ios_base::failure&)
	{
		return MakeFailure(EFileReadStep::Read);
	}
}
