// Fonts offered for install come from anywhere on the computer: reading their names must
// refuse a broken file with a sentence, never crash or read outside what it loaded.
#include "KorvoEditorUi/Content/FontFileInfo.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	// The reader takes a file, so each input is written to one file of this process.
	static const std::filesystem::path File =
	    std::filesystem::temp_directory_path() / ("korvo-fuzz-font-" + std::to_string(::getpid()) + ".ttf");
	{
		std::ofstream Stream(File, std::ios::binary | std::ios::trunc);
		Stream.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
	}
	(void)ReadFontFileInfo(File);
	return 0;
}
