#include "KorvoCore/JsonTextCheck.h"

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

	bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& Error)
	{
		Check.Parse.Failure = EJsonParseFailure::Syntax;
		Check.Parse.Detail = Error.what();
		return false;
	}

	bool bStopped = false;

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

// The parser's reading of a file: 64 KiB at a time, and no further than the limit.
class FFileStreamBuffer : public std::streambuf
{
public:
	FFileStreamBuffer(FReadableFile& InFile, std::uint64_t InMaxBytes) : File(InFile), MaxBytes(InMaxBytes) {}

	EFileReadStep FailedRead = EFileReadStep::None;

protected:
	int_type underflow() override
	{
		if (gptr() < egptr())
		{
			return traits_type::to_int_type(*gptr());
		}
		const std::int64_t Count = File.Read(Buffer.data(), Buffer.size());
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
	std::uint64_t Total = 0;
	std::array<char, 64 * 1024> Buffer{};
};

template <typename FInput> void RunCheck(FInput&& Input, const FJsonCheckRequest& Request, FJsonCheck& Check)
{
	try
	{
		FJsonCheckHandler Handler(Request, Check);
		const bool bParsed =
		    FJson::sax_parse(std::forward<FInput>(Input), &Handler, nlohmann::json::input_format_t::json, true, false);
		if (!bParsed && !Handler.bStopped && Check.Parse)
		{
			Check.Parse.Failure = EJsonParseFailure::Syntax;
			Check.Parse.Detail = "the text is not JSON";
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
		Check.Parse.Detail = Error.what();
	}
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
	RunCheck(Text, Request, Check);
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
	FFileStreamBuffer Buffer(Readable, MaxBytes);
	std::istream Stream(&Buffer);
	RunCheck(Stream, Request, Check);
	Check.FailedRead = Buffer.FailedRead;
	return Check;
}
