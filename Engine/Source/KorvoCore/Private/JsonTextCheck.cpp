#include "KorvoCore/JsonTextCheck.h"

#include "JsonPaddingFilter.h"
#include "QuotedText.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bitset>
#include <istream>
#include <new>
#include <streambuf>

namespace
{
using FJson = nlohmann::ordered_json;

// Follows the parser's events, keeping only what the request asks for.
class FJsonCheckHandler
{
public:
	FJsonCheckHandler(const FJsonCheckRequest& InRequest, FJsonCheck& InCheck) : Request(InRequest), Check(InCheck) {}

	bool null() { return Value(FJson()); }
	bool boolean(bool Scalar) { return Value(FJson(Scalar)); }
	bool number_integer(FJson::number_integer_t Scalar) { return Value(FJson(Scalar)); }
	bool number_unsigned(FJson::number_unsigned_t Scalar) { return Value(FJson(Scalar)); }
	bool number_float(FJson::number_float_t Scalar, const FJson::string_t&) { return Value(FJson(Scalar)); }
	bool string(FJson::string_t& Scalar) { return Value(Depth == 1 && PendingKept >= 0 ? FJson(Scalar) : FJson()); }
	bool binary(FJson::binary_t&) { return Value(FJson()); }
	bool start_object(std::size_t) { return Open(true); }
	bool start_array(std::size_t) { return Open(false); }
	bool end_object() { return Close(); }
	bool end_array() { return Close(); }

	bool key(FJson::string_t& Key)
	{
		if (Depth != 1)
		{
			return true;
		}
		const std::string_view Name(Key);
		if (!Check.FirstUnknown && Request.Known.size() > 0 &&
		    std::find(Request.Known.begin(), Request.Known.end(), Name) == Request.Known.end())
		{
			Check.FirstUnknown = Key;
		}
		const auto Kept = std::find(Request.Kept.begin(), Request.Kept.end(), Name);
		PendingKept = Kept == Request.Kept.end() ? -1 : static_cast<int>(Kept - Request.Kept.begin());
		return true;
	}

	bool parse_error(std::size_t Position, const std::string&, const nlohmann::detail::exception& Error)
	{
		Check.Parse.Failure = EJsonParseFailure::Syntax;
		Check.Parse.Detail = CutJsonLibraryQuote(Error.what());
		ErrorPosition = Position;
		return false;
	}

	bool bStopped = false;
	std::size_t ErrorPosition = 0;

private:
	static constexpr std::size_t MostKept = 8;
	const FJsonCheckRequest& Request;
	FJsonCheck& Check;
	std::size_t Depth = 0;
	int PendingKept = -1;
	std::bitset<MostKept> Seen;

	// A root member's value, or its stand-in, is kept; the walk may end there.
	bool Keep(FJson&& Kept)
	{
		if (Depth != 1 || PendingKept < 0)
		{
			return true;
		}
		const std::size_t Index = static_cast<std::size_t>(PendingKept);
		Check.Head[std::string(Request.Kept.begin()[Index])] = std::move(Kept);
		Seen.set(Index);
		PendingKept = -1;
		if (Request.bStopAfterKept && Seen.count() == Request.Kept.size())
		{
			bStopped = true;
			return false;
		}
		return true;
	}

	bool Value(FJson&& Scalar)
	{
		if (Depth == 0)
		{
			return Root(false);
		}
		return Keep(std::move(Scalar));
	}

	bool Root(bool bObject)
	{
		Check.bObject = bObject;
		if (!bObject && Request.bStopAfterKept)
		{
			bStopped = true;
			return false;
		}
		return true;
	}

	bool Open(bool bObject)
	{
		if (Depth >= MaxJsonNestingDepth)
		{
			Check.Parse.Failure = EJsonParseFailure::TooDeep;
			Check.Parse.Detail =
			    fmt::format("arrays and objects are nested deeper than {} levels", MaxJsonNestingDepth);
			return false;
		}
		const bool bGoOn = Depth == 0 ? Root(bObject) : Keep(FJson::object());
		++Depth;
		return bGoOn;
	}

	bool Close()
	{
		--Depth;
		return true;
	}
};

// The parser's reading of a file: 64 KiB at a time, no further than the limit, and no further
// than the head bound when there is one.
class FFileStreamBuffer : public std::streambuf
{
public:
	FFileStreamBuffer(FReadableFile& InFile, std::uint64_t InMaxBytes, std::uint64_t InHeadBytes,
	                  const std::atomic<bool>* InStop)
	    : File(InFile), MaxBytes(InMaxBytes), HeadBytes(InHeadBytes), Stop(InStop)
	{
	}

	EFileReadStep FailedRead = EFileReadStep::None;
	// The parser asked for more than the head bound.
	bool bHeadEnded = false;

protected:
	int_type underflow() override
	{
		if (gptr() < egptr())
		{
			return traits_type::to_int_type(*gptr());
		}
		if (Stop && Stop->load(std::memory_order_relaxed))
		{
			FailedRead = EFileReadStep::Read;
			return traits_type::eof();
		}
		std::size_t Wanted = Buffer.size();
		if (HeadBytes > 0)
		{
			if (Total >= HeadBytes)
			{
				bHeadEnded = true;
				return traits_type::eof();
			}
			Wanted = static_cast<std::size_t>(std::min<std::uint64_t>(Wanted, HeadBytes - Total));
		}
		const std::int64_t Count = File.Read(Buffer.data(), Wanted);
		if (Count < 0)
		{
			FailedRead = EFileReadStep::Read;
			return traits_type::eof();
		}
		Total += static_cast<std::uint64_t>(Count);
		if (Total > MaxBytes)
		{
			FailedRead = EFileReadStep::TooLarge;
			return traits_type::eof();
		}
		if (Count == 0)
		{
			return traits_type::eof();
		}
		setg(Buffer.data(), Buffer.data(), Buffer.data() + Count);
		return traits_type::to_int_type(*gptr());
	}

private:
	FReadableFile& File;
	std::uint64_t MaxBytes = 0;
	std::uint64_t HeadBytes = 0;
	const std::atomic<bool>* Stop = nullptr;
	std::uint64_t Total = 0;
	std::array<char, 64 * 1024> Buffer{};
};

// A text held in memory, read as a file is.
class FTextStreamBuffer : public std::streambuf
{
public:
	explicit FTextStreamBuffer(std::string_view Text)
	{
		char* Begin = const_cast<char*>(Text.data()); // only ever read
		setg(Begin, Begin, Begin + Text.size());
	}
};

// The parser reads the text through the padding filter, so what the lexer keeps stays small.
// Returns true when the lexer asked for more after the source had ended.
bool RunCheck(std::streambuf& Source, const FJsonCheckRequest& Request, FJsonCheck& Check)
{
	FJsonPaddingFilter Filter(Source);
	try
	{
		std::istream Input(&Filter);
		FJsonCheckHandler Handler(Request, Check);
		const bool bParsed = FJson::sax_parse(Input, &Handler, nlohmann::json::input_format_t::json, true, false);
		if (!bParsed && !Handler.bStopped && Check.Parse)
		{
			Check.Parse.Failure = EJsonParseFailure::Syntax;
			Check.Parse.Detail = "the text is not JSON";
		}
		if (!Check.Parse && Check.Parse.Failure == EJsonParseFailure::Syntax)
		{
			Filter.MoveToSourcePosition(Check.Parse.Detail, Handler.ErrorPosition);
		}
	}
	catch (const std::bad_alloc&)
	{
		Check.Parse.Failure = EJsonParseFailure::OutOfMemory;
		Check.Parse.Detail = "the JSON value does not fit in memory";
	}
	catch (const std::exception& Error)
	{
		Check.Parse.Failure = EJsonParseFailure::Syntax;
		Check.Parse.Detail = CutJsonLibraryQuote(Error.what());
	}
	return Filter.HasReadPastTheSource();
}
} // namespace

FJsonCheck CheckJsonText(std::string_view Text, const FJsonCheckRequest& Request)
{
	FJsonCheck Check;
	// As the full parse: a NUL byte would end the library's reading of the text early.
	if (Text.find('\0') != std::string_view::npos)
	{
		Check.Parse.Failure = EJsonParseFailure::Syntax;
		Check.Parse.Detail = "the text holds a NUL byte";
		return Check;
	}
	FTextStreamBuffer Source(Text);
	RunCheck(Source, Request, Check);
	return Check;
}

FJsonCheck CheckJsonFile(const std::filesystem::path& File, std::uint64_t MaxBytes, const FJsonCheckRequest& Request)
{
	FJsonCheck Check;
	FReadableFile Readable = FReadableFile::Open(File, Check.FailedRead);
	if (!Readable.IsOpen())
	{
		return Check;
	}
	if (Readable.GetSize() > MaxBytes)
	{
		Check.FailedRead = EFileReadStep::TooLarge;
		return Check;
	}
	// A file within the head bound is read whole, so its end is never taken for the bound's.
	const std::uint64_t HeadBytes = Readable.GetSize() > Request.HeadBytes ? Request.HeadBytes : 0;
	FFileStreamBuffer Buffer(Readable, MaxBytes, HeadBytes, Request.Stop);
	const bool bReadPastSource = RunCheck(Buffer, Request, Check);
	Check.FailedRead = Buffer.FailedRead;
	// The parser reads past a token only when it needs more, so whatever failed after the bound
	// failed for want of the rest.
	if (Buffer.bHeadEnded && bReadPastSource && Check.FailedRead == EFileReadStep::None)
	{
		Check.Parse = FJsonParseResult();
		Check.Head = FOrderedJson::object();
		Check.bPartial = true;
	}
	return Check;
}
