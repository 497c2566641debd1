#pragma once

// Reading files that come from outside. The path must name a regular file (not a folder, a
// device or a pipe): the file is opened without waiting, so a pipe never holds the reader,
// and checked on the open descriptor, so nothing swapped in after a check slips through.
// Nothing here throws: a read the system refuses (a link to /proc/self/mem) is a failed
// step. The result names the step that failed; each caller words its own message.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

enum class EFileReadStep : std::uint8_t
{
	None,
	Missing,    // nothing at the path
	NotRegular, // a folder, device, pipe or socket
	TooLarge,   // larger than the limit (now or while it was read)
	Read,       // the system refused to open or read it, or memory ran out
};

// A regular file open for reading; move-only, closed when destroyed.
class FReadableFile
{
public:
	FReadableFile() = default;
	~FReadableFile();
	FReadableFile(FReadableFile&& Other) noexcept;
	FReadableFile& operator=(FReadableFile&& Other) noexcept;
	FReadableFile(const FReadableFile&) = delete;
	FReadableFile& operator=(const FReadableFile&) = delete;

	// Not open (and OutStep says why) unless the path names a regular file that opens.
	static FReadableFile Open(const std::filesystem::path& File, EFileReadStep& OutStep);

	bool IsOpen() const { return Descriptor >= 0; }
	// The size when it was opened.
	std::uint64_t GetSize() const { return Size; }
	// Up to Count bytes from the current position: the count read, 0 at the end, -1 when the
	// read failed.
	std::int64_t Read(void* Buffer, std::size_t Count);
	// Exactly Count bytes from Offset; false when the read failed or the file ends before.
	bool ReadAt(std::uint64_t Offset, void* Buffer, std::size_t Count);

private:
	int Descriptor = -1;
	std::uint64_t Size = 0;
};

struct FFileReadResult
{
	EFileReadStep FailedStep = EFileReadStep::None;
	std::string Bytes;

	explicit operator bool() const { return FailedStep == EFileReadStep::None; }
};

// The whole file, no more than MaxBytes ever read, so a file that grows while it is read, or
// a source that never ends, cannot make the reader take more memory than the limit.
FFileReadResult ReadFileWithinLimit(const std::filesystem::path& File, std::uint64_t MaxBytes);

// The usual sentence of a failed step: "'<file>' does not exist", "... is not a regular file
// (a folder, device or pipe)", "... is larger than the limit of <n> bytes", "... cannot be read".
std::string DescribeFileReadFailure(EFileReadStep Step, const std::filesystem::path& File, std::uint64_t MaxBytes);

// No limit beyond what memory holds, for files whose size is checked elsewhere or that the
// editor wrote itself.
inline constexpr std::uint64_t UnlimitedFileBytes = UINT64_MAX;
