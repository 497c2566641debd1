/*
 * Loads the interface font into ImGui's atlas, from a file if it passes the checks and from
 * ImGui's built-in font otherwise. ReadFontFile bounds the size, IsUsableFont inspects the
 * structure, and only then does the atlas get its own copy of the bytes.
 */
#include "KorvoEditorUi/Shell/EditorTheme.h"

#include "KorvoCore/FileRead.h"
#include "KorvoEditorUi/Shell/EditorPaths.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace
{
constexpr float EditorFontPixels = 15.0f;
// Far above any interface font; a bigger file is not one.
constexpr std::uintmax_t MaxFontFileBytes = 64u * 1024u * 1024u;

std::uint32_t ReadBigEndian32(const unsigned char* Bytes)
{
	return (std::uint32_t(Bytes[0]) << 24) | (std::uint32_t(Bytes[1]) << 16) | (std::uint32_t(Bytes[2]) << 8) |
	       std::uint32_t(Bytes[3]);
}

// ImGui stops the program on a file that is not a font, and stb_truetype trusts the table
// directory, so both are checked here before the atlas ever sees the bytes.
bool IsUsableFont(const std::vector<unsigned char>& Bytes)
{
	// The fixed header of a font takes 12 bytes, and its fields are read below.
	if (Bytes.size() < 12)
	{
		return false;
	}
	// In a font collection the first font may start further in, so the header's room is checked
	// again from its offset. A negative offset means stb_truetype did not recognise the data.
	const int Offset = stbtt_GetFontOffsetForIndex(Bytes.data(), 0);
	if (Offset < 0 || static_cast<std::size_t>(Offset) + 12 > Bytes.size())
	{
		return false;
	}
	const std::size_t Start = static_cast<std::size_t>(Offset);
	// The table count is a big-endian 16-bit number. Each table then has a 16-byte record, so 10
	// tables at offset 0 need 12 + 160 = 172 bytes.
	const std::size_t TableCount = (std::size_t(Bytes[Start + 4]) << 8) | Bytes[Start + 5];
	if (Start + 12 + TableCount * 16 > Bytes.size())
	{
		return false;
	}
	for (std::size_t Table = 0; Table < TableCount; ++Table)
	{
		const unsigned char* Record = Bytes.data() + Start + 12 + Table * 16;
		// Both values are widened to 64 bits so that their sum cannot wrap: 0xFFFFFFF0 + 0x20
		// would be 0x10 in 32 bits and pass the test.
		const std::uint64_t TableOffset = ReadBigEndian32(Record + 8);
		const std::uint64_t TableLength = ReadBigEndian32(Record + 12);
		if (TableOffset + TableLength > Bytes.size())
		{
			return false;
		}
	}
	stbtt_fontinfo Info;
	return stbtt_InitFont(&Info, Bytes.data(), Offset) != 0;
}

bool ReadFontFile(const std::filesystem::path& File, std::vector<unsigned char>& OutBytes)
{
	if (File.empty())
	{
		return false;
	}
	const FFileReadResult Read = ReadFileWithinLimit(File, MaxFontFileBytes);
	if (!Read || Read.Bytes.empty())
	{
		return false;
	}
	OutBytes.assign(Read.Bytes.begin(), Read.Bytes.end());
	return true;
}
} // namespace

bool LoadEditorFontsFrom(ImGuiIO& Io, float Scale, const std::filesystem::path& FontFile)
{
	ImFontConfig Config;
	// Glyphs are rasterised at the scaled size: a Scale of 2 gives 30 pixels. The fallback font
	// gets the same Config and so the same size.
	Config.SizePixels = EditorFontPixels * Scale;
	Config.OversampleH = 2;
	Config.OversampleV = 1;

	bool bUsedFile = false;
	std::vector<unsigned char> Bytes;
	if (ReadFontFile(FontFile, Bytes) && IsUsableFont(Bytes))
	{
		// The atlas frees the data it owns with ImGui's allocator.
		void* Data = ImGui::MemAlloc(Bytes.size());
		std::copy(Bytes.begin(), Bytes.end(), static_cast<unsigned char*>(Data));
		// The cast to int cannot overflow, as ReadFontFile refuses files above 64 MiB.
		bUsedFile = Io.Fonts->AddFontFromMemoryTTF(Data, static_cast<int>(Bytes.size()), Config.SizePixels, &Config,
		                                           Io.Fonts->GetGlyphRangesDefault()) != nullptr;
	}
	if (!bUsedFile)
	{
		Io.Fonts->AddFontDefault(&Config);
	}
	// Undoes the enlargement in layout units, so text baked at 30 pixels for a Scale of 2 still
	// measures 15. Scale must not be zero.
	Io.FontGlobalScale = 1.0f / Scale;
	return bUsedFile;
}

void LoadEditorFonts(ImGuiIO& Io, float Scale)
{
	LoadEditorFontsFrom(Io, Scale, GetEditorPaths().FontFile);
}
