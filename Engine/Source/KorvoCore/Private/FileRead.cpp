/*
 * Opens regular files and reads them, either piecemeal through FReadableFile or whole through
 * ReadFileWithinLimit. FReadableFile is the sole owner of its descriptor, with -1 meaning none,
 * and closes it when destroyed or assigned over. Failures travel as an EFileReadStep, which
 * DescribeFileReadFailure turns into a message.
 */
#include "KorvoCore/FileRead.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <utility>

namespace
{
FFileReadResult MakeFailure(EFileReadStep Step)
{
	FFileReadResult Result;
	Result.FailedStep = Step;
	return Result;
}
} // namespace

FReadableFile::~FReadableFile()
{
	if (Descriptor >= 0)
	{
		::close(Descriptor);
	}
}

// The source is left with -1, so the descriptor is closed once, by its new owner.
FReadableFile::FReadableFile(FReadableFile&& Other) noexcept
    : Descriptor(std::exchange(Other.Descriptor, -1)), Size(Other.Size)
{
}

FReadableFile& FReadableFile::operator=(FReadableFile&& Other) noexcept
{
	// Without this check a self-move would close the very descriptor it is meant to keep.
	if (this != &Other)
	{
		if (Descriptor >= 0)
		{
			::close(Descriptor);
		}
		Descriptor = std::exchange(Other.Descriptor, -1);
		Size = Other.Size;
	}
	return *this;
}

// On failure the returned object holds no descriptor and OutStep says why; on success OutStep is
// None.
FReadableFile FReadableFile::Open(const std::filesystem::path& File, EFileReadStep& OutStep)
{
	FReadableFile Opened;
	// O_NONBLOCK: opening a pipe with no writer would otherwise wait for one forever.
	const int Descriptor = ::open(File.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
	if (Descriptor < 0)
	{
		// ENOTDIR means a parent in the path is not a folder, as in "notes.txt/a", so the file
		// cannot exist either.
		OutStep = errno == ENOENT || errno == ENOTDIR ? EFileReadStep::Missing : EFileReadStep::Read;
		return Opened;
	}
	// Owned from here on, so each early return below closes it through the destructor.
	Opened.Descriptor = Descriptor;
	struct stat Status = {};
	// Asked of the open descriptor, not the path, so the file checked is the file read even if the
	// name is replaced meanwhile.
	if (::fstat(Descriptor, &Status) != 0)
	{
		OutStep = EFileReadStep::Read;
		return FReadableFile();
	}
	if (!S_ISREG(Status.st_mode))
	{
		OutStep = EFileReadStep::NotRegular;
		return FReadableFile();
	}
	// Only the open needed O_NONBLOCK; the reads that follow use ordinary blocking mode.
	const int Flags = ::fcntl(Descriptor, F_GETFL);
	if (Flags < 0 || ::fcntl(Descriptor, F_SETFL, Flags & ~O_NONBLOCK) != 0)
	{
		OutStep = EFileReadStep::Read;
		return FReadableFile();
	}
	Opened.Size = static_cast<std::uint64_t>(Status.st_size);
	OutStep = EFileReadStep::None;
	return Opened;
}

// May return fewer bytes than Count; 0 is the end of the file and a negative result leaves the
// reason in errno.
std::int64_t FReadableFile::Read(void* Buffer, std::size_t Count)
{
	while (true)
	{
		const ssize_t Got = ::read(Descriptor, Buffer, Count);
		if (Got >= 0 || errno != EINTR)
		{
			return Got;
		}
	}
}

// Succeeds only when all Count bytes were read, so meeting the end of the file early is a failure,
// with Buffer possibly part filled. pread leaves the position that Read advances untouched.
bool FReadableFile::ReadAt(std::uint64_t Offset, void* Buffer, std::size_t Count)
{
	auto* Destination = static_cast<char*>(Buffer);
	while (Count > 0)
	{
		const ssize_t Got = ::pread(Descriptor, Destination, Count, static_cast<off_t>(Offset));
		if (Got < 0 && errno == EINTR)
		{
			continue;
		}
		if (Got <= 0)
		{
			return false;
		}
		Destination += Got;
		Offset += static_cast<std::uint64_t>(Got);
		Count -= static_cast<std::size_t>(Got);
	}
	return true;
}

FFileReadResult ReadFileWithinLimit(const std::filesystem::path& File, std::uint64_t MaxBytes)
{
	EFileReadStep Step = EFileReadStep::None;
	FReadableFile Opened = FReadableFile::Open(File, Step);
	if (!Opened.IsOpen())
	{
		return MakeFailure(Step);
	}
	// Refused before the reserve below, which therefore never asks for more than MaxBytes.
	if (Opened.GetSize() > MaxBytes)
	{
		return MakeFailure(EFileReadStep::TooLarge);
	}
	try
	{
		FFileReadResult Result;
		Result.Bytes.reserve(static_cast<std::size_t>(Opened.GetSize()));
		// Read in pieces up to one byte past the limit: a file that grew since its size was
		// taken is read whole while it fits and refused, unread beyond that byte, when not.
		constexpr std::size_t PieceBytes = std::size_t(1) << 16;
		char Piece[PieceBytes];
		while (true)
		{
			// Room counts up to the limit, which the bytes read never pass: no sum that could wrap.
			const std::uint64_t Room = MaxBytes - Result.Bytes.size();
			// With 10 bytes of room it asks for 11, and with none for 1: that extra byte tells a
			// file ending exactly at the limit from one that goes on. Room of 65535 gives 65536,
			// so Want never exceeds Piece.
			const std::size_t Want = Room >= PieceBytes ? PieceBytes : static_cast<std::size_t>(Room) + 1;
			const std::int64_t Got = Opened.Read(Piece, Want);
			if (Got < 0)
			{
				return MakeFailure(EFileReadStep::Read);
			}
			if (Got == 0)
			{
				return Result;
			}
			Result.Bytes.append(Piece, static_cast<std::size_t>(Got));
			if (Result.Bytes.size() > MaxBytes)
			{
				return MakeFailure(EFileReadStep::TooLarge);
			}
		}
	}
	catch (const std::bad_alloc&)
	{
		// Running out of memory is reported as a failed read instead of escaping to the caller.
		return MakeFailure(EFileReadStep::Read);
	}
	catch (const std::length_error&)
	{
		return MakeFailure(EFileReadStep::Read);
	}
}

std::string DescribeFileReadFailure(EFileReadStep Step, const std::filesystem::path& File, std::uint64_t MaxBytes)
{
	switch (Step)
	{
	case EFileReadStep::Missing:
		return fmt::format("'{}' does not exist", File.string());
	case EFileReadStep::NotRegular:
		return fmt::format("'{}' is not a regular file (a folder, device or pipe)", File.string());
	case EFileReadStep::TooLarge:
		return fmt::format("'{}' is larger than the limit of {} bytes", File.string(), MaxBytes);
	case EFileReadStep::Read:
	case EFileReadStep::None:
		break;
	}
	return fmt::format("'{}' cannot be read", File.string());
}
