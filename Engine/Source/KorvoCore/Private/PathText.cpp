/*
 * Checks text before it becomes a path and tells whether a relative path climbs out of its folder.
 */
#include "KorvoCore/PathText.h"

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>

FStatus CheckPathText(std::string_view Text, std::string_view What)
{
	for (std::size_t Index = 0; Index < Text.size(); ++Index)
	{
		const auto Byte = static_cast<std::uint8_t>(Text[Index]);
		// U+0080 to U+009F are two bytes in UTF-8, 0xC2 then 0x80 to 0x9F.
		const bool bC1 = Byte == 0xC2 && Index + 1 < Text.size() &&
		                 static_cast<std::uint8_t>(Text[Index + 1]) >= 0x80 &&
		                 static_cast<std::uint8_t>(Text[Index + 1]) <= 0x9F;
		if (Byte < 0x20 || Byte == 0x7F || bC1)
		{
			// For a two-byte control character the message names the second byte: in "a" followed
			// by 0xC2 0x85, that is byte 2, 0x85.
			return FStatus::Failure(fmt::format("{} holds a control character (byte {} is 0x{:02X}); a path cannot "
			                                    "hold one",
			                                    What, Index + (bC1 ? 1 : 0),
			                                    bC1 ? static_cast<std::uint8_t>(Text[Index + 1]) : Byte));
		}
	}
	return FStatus::Success();
}

TResult<std::filesystem::path> MakePathFromText(std::string_view Text, std::string_view What)
{
	if (FStatus Checked = CheckPathText(Text, What); !Checked)
	{
		return TResult<std::filesystem::path>::Failure(std::move(Checked.Error));
	}
	return TResult<std::filesystem::path>::Success(std::filesystem::path(Text));
}

bool LeavesItsFolder(const std::filesystem::path& Relative)
{
	// Works on the text alone: "a/../b" becomes "b" and stays, while "a/../../b" becomes "../b"
	// and leaves. A root also counts as leaving.
	const std::filesystem::path Normal = Relative.lexically_normal();
	return Normal.has_root_path() || (!Normal.empty() && *Normal.begin() == "..");
}
