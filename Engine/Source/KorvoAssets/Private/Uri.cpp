/*
 * Reads the two kinds of URI an asset can use for its data: base64 data URIs, decoded to bytes and
 * a MIME type, and relative file references, resolved against a base directory. A file reference
 * is percent-decoded first, then checked as text, then normalised and checked again as a path.
 * Failures come back as results with a message.
 */
#include "KorvoAssets/Uri.h"

#include "KorvoAssets/Base64.h"
#include "KorvoCore/HexDigit.h"
#include "KorvoCore/PathText.h"

#include <cctype>

namespace
{
bool StartsWithNoCase(std::string_view Text, std::string_view Prefix)
{
	if (Text.size() < Prefix.size())
	{
		return false;
	}
	for (std::size_t Index = 0; Index < Prefix.size(); ++Index)
	{
		// The casts matter because std::tolower is undefined for negative values, which a plain
		// char can hold for non-ASCII bytes.
		if (std::tolower(static_cast<unsigned char>(Text[Index])) !=
		    std::tolower(static_cast<unsigned char>(Prefix[Index])))
		{
			return false;
		}
	}
	return true;
}
} // namespace

bool IsDataUri(std::string_view Uri)
{
	return StartsWithNoCase(Uri, "data:");
}

TResult<FDataUri> ParseDataUri(std::string_view Uri)
{
	if (!IsDataUri(Uri))
	{
		return TResult<FDataUri>::Failure("Not a data URI");
	}
	const std::size_t Comma = Uri.find(',');
	if (Comma == std::string_view::npos)
	{
		return TResult<FDataUri>::Failure("A data URI needs a comma before its data");
	}
	constexpr std::string_view Prefix = "data:";
	constexpr std::string_view Marker = ";base64";
	const std::string_view Meta = Uri.substr(Prefix.size(), Comma - Prefix.size());
	// The size test comes first because the subtraction would wrap around for a shorter Meta. For
	// "data:image/png;base64,AAAA" Meta is "image/png;base64", which leaves "image/png" as the
	// MIME type.
	if (Meta.size() < Marker.size() || !StartsWithNoCase(Meta.substr(Meta.size() - Marker.size()), Marker))
	{
		return TResult<FDataUri>::Failure("Only base64 data URIs are supported");
	}
	TResult<std::vector<std::uint8_t>> Bytes = DecodeBase64(Uri.substr(Comma + 1));
	if (!Bytes)
	{
		return TResult<FDataUri>::Failure(std::move(Bytes.Error));
	}
	FDataUri Result;
	Result.MimeType = std::string(Meta.substr(0, Meta.size() - Marker.size()));
	Result.Data = std::move(Bytes.Value);
	return TResult<FDataUri>::Success(std::move(Result));
}

// Decodes in a single pass, so the output is not decoded again: "%2541" becomes "%41", not "A". A
// plus sign stays a plus sign.
TResult<std::string> PercentDecode(std::string_view Text)
{
	std::string Decoded;
	Decoded.reserve(Text.size());
	for (std::size_t Index = 0; Index < Text.size(); ++Index)
	{
		if (Text[Index] != '%')
		{
			Decoded.push_back(Text[Index]);
			continue;
		}
		// Both digits must lie inside the text: in "a%4" the escape starts at 1, and 1 + 2 reaches
		// the size 3, so it is refused.
		if (Index + 2 >= Text.size())
		{
			return TResult<std::string>::Failure("Incomplete %-escape in a URI");
		}
		const int High = ParseHexDigit(Text[Index + 1]);
		const int Low = ParseHexDigit(Text[Index + 2]);
		if (High < 0 || Low < 0)
		{
			return TResult<std::string>::Failure("Invalid %-escape in a URI");
		}
		const int Byte = High * 16 + Low;
		if (Byte == 0)
		{
			return TResult<std::string>::Failure("A URI cannot contain an encoded NUL");
		}
		Decoded.push_back(static_cast<char>(Byte));
		// Skips the two digits; the loop's own increment moves past the percent sign.
		Index += 2;
	}
	return TResult<std::string>::Success(std::move(Decoded));
}

TResult<std::filesystem::path> ResolveRelativeUri(const std::filesystem::path& BaseDirectory, std::string_view Uri)
{
	using FResult = TResult<std::filesystem::path>;
	if (Uri.empty())
	{
		return FResult::Failure("The URI is empty");
	}
	// Decoding comes before the checks so that they see the final characters: "%2e%2e/a" is tested
	// as "../a".
	TResult<std::string> Decoded = PercentDecode(Uri);
	if (!Decoded)
	{
		return FResult::Failure(std::move(Decoded.Error));
	}
	const std::string& Text = Decoded.Value;
	if (FStatus Checked = CheckPathText(Text, "The URI"); !Checked)
	{
		return FResult::Failure(std::move(Checked.Error));
	}
	if (Text.find('\\') != std::string::npos)
	{
		return FResult::Failure("A URI must use '/' and not '\\'");
	}
	if (Text.front() == '/')
	{
		return FResult::Failure("A URI must be relative, not absolute");
	}
	const std::size_t Colon = Text.find(':');
	const std::size_t Slash = Text.find('/');
	// A colon counts as a scheme or drive only before the first slash, so "C:/a" stops here while
	// "a/b:c" passes this test.
	if (Colon != std::string::npos && (Slash == std::string::npos || Colon < Slash))
	{
		return FResult::Failure("A URI must be a relative path, not a URL or a drive path");
	}
	// Folds "." and ".." by text alone, without touching the disk: "a/../b" becomes "b", and
	// "a/.." becomes ".", which is refused below.
	const std::filesystem::path Normal = std::filesystem::path(Text).lexically_normal();
	if (Normal.empty() || Normal == "." || Normal.is_absolute() || Normal.has_root_name() ||
	    Normal.has_root_directory())
	{
		return FResult::Failure("A URI must be a relative path");
	}
	// In a normalised relative path ".." can remain only at the front, so the first component is
	// enough: "a/../../b" becomes "../b" and fails.
	if (*Normal.begin() == "..")
	{
		return FResult::Failure("A URI cannot leave its folder");
	}
	return FResult::Success(BaseDirectory / Normal);
}
