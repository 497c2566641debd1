#pragma once

// Reading a whole file under a size limit. The path must name a regular file (not a folder,
// a device or a pipe) whose size is within the limit, and no more than the limit is ever
// read, so a file that grows while it is read, or a link to an endless device, cannot make
// the reader take more memory than the limit. The result names the step that failed; each
// caller words its own message.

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

struct FFileReadResult
{
	EFileReadStep FailedStep = EFileReadStep::None;
	std::string Bytes;

	explicit operator bool() const { return FailedStep == EFileReadStep::None; }
};

FFileReadResult ReadFileWithinLimit(const std::filesystem::path& File, std::uint64_t MaxBytes);
