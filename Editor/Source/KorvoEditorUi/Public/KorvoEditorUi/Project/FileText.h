#pragma once

// A file's bytes read whole, for the project code's own small files (project, recovery and
// upgrade records). No size limit: these files are the editor's own, not outside input.

#include <filesystem>
#include <string>

// False, with OutText left as it was, when the path is no regular file (a pipe never holds
// the read), cannot be opened, or a read fails; never throws.
bool ReadWholeFile(const std::filesystem::path& File, std::string& OutText);
