#include "KorvoAssets/Base64.h"

#include "GeneratedVector.h"

#include <array>

namespace
{
constexpr std::array<std::int8_t, 256> MakeDecodeTable()
{
	std::array<std::int8_t, 256> Table{};
	Table.fill(-1);
	for (int Index = 0; Index < 26; ++Index)
	{
		Table['A' + Index] = static_cast<std::int8_t>(Index);
		Table['a' + Index] = static_cast<std::int8_t>(26 + Index);
	}
	for (int Index = 0; Index < 10; ++Index)
	{
		Table['0' + Index] = static_cast<std::int8_t>(52 + Index);
	}
	Table['+'] = 62;
	Table['/'] = 63;
	return Table;
}

constexpr std::array<std::int8_t, 256> DecodeTable = MakeDecodeTable();
} // namespace

TResult<std::vector<std::uint8_t>> DecodeBase64(std::string_view Text)
{
	using FResult = TResult<std::vector<std::uint8_t>>;
	std::size_t Padding = 0;
	while (Padding < 2 && Padding < Text.size() && Text[Text.size() - 1 - Padding] == '=')
	{
		++Padding;
	}
	const std::string_view Body = Text.substr(0, Text.size() - Padding);
	if (Body.size() % 4 == 1)
	{
		return FResult::Failure("Invalid base64 length");
	}
	if (Padding > 0 && (Body.size() + Padding) % 4 != 0)
	{
		return FResult::Failure("Invalid base64 padding");
	}
	// One branch-free pass over the text finds any character outside the alphabet (its table
	// entry has the top bit set); the bytes are then generated without further checks.
	std::uint8_t Invalid = 0;
	for (const char Character : Body)
	{
		Invalid |= static_cast<std::uint8_t>(DecodeTable[static_cast<unsigned char>(Character)]);
	}
	if ((Invalid & 0x80u) != 0)
	{
		return FResult::Failure("Invalid character in base64 data");
	}
	// A last group of two or three digits carries 4 or 2 bits beyond its bytes; they must be 0.
	const std::size_t Tail = Body.size() % 4;
	if (Tail != 0)
	{
		const auto Last = static_cast<std::uint32_t>(DecodeTable[static_cast<unsigned char>(Body.back())]);
		if ((Last & (Tail == 2 ? 0x0Fu : 0x03u)) != 0)
		{
			return FResult::Failure("Invalid base64 trailing bits");
		}
	}
	const std::size_t ByteCount = Body.size() / 4 * 3 + (Tail == 0 ? 0 : Tail - 1);
	// Byte N takes its bits from digits 4N/3 and the one after, shifted by where N falls in its
	// group of three; both digits always lie inside the body.
	const auto Digit = [&Body](std::size_t Index)
	{
		return static_cast<std::uint32_t>(DecodeTable[static_cast<unsigned char>(Body[Index])]);
	};
	std::vector<std::uint8_t> Bytes = MakeGeneratedVector<std::uint8_t>(
	    ByteCount,
	    [&](std::size_t Index)
	    {
		    const std::size_t First = Index * 4 / 3;
		    const auto Shift = static_cast<std::uint32_t>(2 + 2 * (Index % 3));
		    return static_cast<std::uint8_t>(Digit(First) << Shift | Digit(First + 1) >> (6 - Shift));
	    });
	return FResult::Success(std::move(Bytes));
}
