#include "KorvoAssets/Base64.h"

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
	std::vector<std::uint8_t> Bytes;
	Bytes.reserve(Body.size() / 4 * 3 + 2);
	std::uint32_t Accumulator = 0;
	int Bits = 0;
	for (const char Character : Body)
	{
		const std::int8_t Value = DecodeTable[static_cast<unsigned char>(Character)];
		if (Value < 0)
		{
			return FResult::Failure("Invalid character in base64 data");
		}
		Accumulator = (Accumulator << 6) | static_cast<std::uint32_t>(Value);
		Bits += 6;
		if (Bits >= 8)
		{
			Bits -= 8;
			Bytes.push_back(static_cast<std::uint8_t>(Accumulator >> Bits));
		}
	}
	if (Bits != 0 && (Accumulator & ((1u << Bits) - 1u)) != 0)
	{
		return FResult::Failure("Invalid base64 trailing bits");
	}
	return FResult::Success(std::move(Bytes));
}
