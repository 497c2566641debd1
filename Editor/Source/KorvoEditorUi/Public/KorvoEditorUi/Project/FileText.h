#pragma once

// A file's bytes read whole, for the project code's own small files (project and recovery
// records). Each caller bounds the read: the files are meant to be small, but a received
// project may hold anything under their names.

#include "KorvoCore/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>

// Fails, with OutText left as it was, when the path is no regular file (a pipe never holds the
// read), cannot be opened or read, or holds more than MaxBytes; never throws. The sentence names
// the file and why.
FStatus ReadWholeFile(const std::filesystem::path& File, std::uint64_t MaxBytes, std::string& OutText);
