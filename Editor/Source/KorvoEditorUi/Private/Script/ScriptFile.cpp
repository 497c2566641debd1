/*
 * Reads script files into text with line feeds only, builds the bytes for a save, and turns byte
 * offsets into line positions and back. The stamped read repeats the plain read until the file
 * holds still, and the plain read ends in the same normalising step that can be called on its own.
 * Read failures name the file without its folder. Lines and columns count from zero, and columns
 * are bytes.
 */
#include "KorvoEditorUi/Script/ScriptFile.h"

#include "KorvoCore/FileRead.h"

#include <algorithm>
#include <system_error>

namespace
{
std::string FileNameOf(const std::filesystem::path& Path)
{
	return Path.filename().string();
}

std::string NormaliseLineEnds(std::string_view Raw)
{
	// A CR LF pair and a lone CR each become one line feed: "a\r\nb\rc" gives "a\nb\nc".
	std::string Text;
	Text.reserve(Raw.size());
	for (std::size_t Index = 0; Index < Raw.size(); ++Index)
	{
		const char Byte = Raw[Index];
		if (Byte != '\r')
		{
			Text.push_back(Byte);
			continue;
		}
		Text.push_back('\n');
		if (Index + 1 < Raw.size() && Raw[Index + 1] == '\n')
		{
			++Index;
		}
	}
	return Text;
}
} // namespace

TResult<std::string> ReadScriptFile(const std::filesystem::path& Path)
{
	const std::string Name = FileNameOf(Path);
	std::error_code Error;
	// The overload with an error code returns false when the lookup fails instead of throwing.
	if (!std::filesystem::is_regular_file(Path, Error))
	{
		return TResult<std::string>::Failure("'" + Name + "' is not a file");
	}
	const FFileReadResult Read = ReadFileWithinLimit(Path, MaxScriptBytes);
	if (Read.FailedStep == EFileReadStep::TooLarge)
	{
		return TResult<std::string>::Failure("'" + Name +
		                                     "' is larger than 1 MiB, which the script editor does not open");
	}
	// The path can change between the check above and the read, so the reader's own finding is
	// handled as well.
	if (Read.FailedStep == EFileReadStep::NotRegular)
	{
		return TResult<std::string>::Failure("'" + Name + "' is not a file");
	}
	if (!Read)
	{
		return TResult<std::string>::Failure("Cannot read '" + Name + "'");
	}
	const std::string& Raw = Read.Bytes;
	if (Raw.find('\0') != std::string::npos)
	{
		return TResult<std::string>::Failure("'" + Name + "' is not a text file");
	}
	return TResult<std::string>::Success(NormaliseScriptText(Raw));
}

std::string NormaliseScriptText(std::string_view Raw)
{
	if (Raw.size() >= 3 && Raw.substr(0, 3) == "\xEF\xBB\xBF")
	{
		Raw.remove_prefix(3);
	}
	return NormaliseLineEnds(Raw);
}

TResult<FScriptFileRead> ReadScriptFileWithStamp(const std::filesystem::path& Path,
                                                 const std::function<void(const std::filesystem::path&)>& AfterRead)
{
	// A few tries: a writer that goes on longer is seen at the next look.
	constexpr int MaxReads = 4;
	FFileStamp Stamp = ReadFileStamp(Path);
	for (int Reads = 1;; ++Reads)
	{
		TResult<std::string> Read = ReadScriptFile(Path);
		if (AfterRead)
		{
			AfterRead(Path);
		}
		if (!Read)
		{
			return TResult<FScriptFileRead>::Failure(std::move(Read.Error));
		}
		// Equal stamps on both sides of the read mean the text belongs to that stamp. Otherwise
		// the newer stamp becomes the "before" of the next read.
		const FFileStamp After = ReadFileStamp(Path);
		if (After == Stamp || Reads == MaxReads)
		{
			// After the last try the stamp from before the read is returned, so a later comparison
			// with the file can still show a difference.
			return TResult<FScriptFileRead>::Success(FScriptFileRead{std::move(Read.Value), Stamp});
		}
		Stamp = After;
	}
}

TResult<std::string> MakeScriptFileBytes(std::string_view Text)
{
	// Empty text stays an empty file; "abc" is written as four bytes.
	const bool bAddLineFeed = !Text.empty() && Text.back() != '\n';
	// The limit is on the file as written, final line feed included, so it always reads back.
	if (Text.size() + (bAddLineFeed ? 1 : 0) > MaxScriptBytes)
	{
		return TResult<std::string>::Failure("The script is larger than 1 MiB, which is the most the editor saves");
	}
	std::string Bytes(Text);
	if (bAddLineFeed)
	{
		Bytes.push_back('\n');
	}
	return TResult<std::string>::Success(std::move(Bytes));
}

std::uint32_t CountScriptLines(std::string_view Text)
{
	// The text after the last line feed counts as a line even when empty: "" has 1 line and
	// "a\nb\n" has 3.
	return static_cast<std::uint32_t>(std::count(Text.begin(), Text.end(), '\n')) + 1;
}

FTextPosition GetTextPosition(std::string_view Text, std::uint64_t Offset)
{
	const std::size_t End = static_cast<std::size_t>(std::min<std::uint64_t>(Offset, Text.size()));
	const std::string_view Before = Text.substr(0, End);
	FTextPosition Position;
	Position.Line = static_cast<std::uint32_t>(std::count(Before.begin(), Before.end(), '\n'));
	const std::size_t LastFeed = Before.rfind('\n');
	const std::size_t LineStart = LastFeed == std::string_view::npos ? 0 : LastFeed + 1;
	Position.Column = static_cast<std::uint32_t>(End - LineStart);
	return Position;
}

std::uint64_t GetLineStartOffset(std::string_view Text, std::uint32_t Line)
{
	std::size_t Offset = 0;
	for (std::uint32_t Passed = 0; Passed < Line && Offset < Text.size(); ++Passed)
	{
		const std::size_t Feed = Text.find('\n', Offset);
		if (Feed == std::string_view::npos)
		{
			break;
		}
		Offset = Feed + 1;
	}
	return Offset;
}
