#include "JpegHuffmanCheck.h"

#include <array>

namespace
{
// Bytes past the end read as 0, as the decoder's own reader does.
std::uint32_t ByteAt(std::span<const std::uint8_t> Bytes, std::size_t Offset)
{
	return Offset < Bytes.size() ? Bytes[Offset] : 0u;
}

bool IsStandaloneMarker(std::uint32_t Marker)
{
	return Marker == 0x01 || Marker == 0xD8 || (Marker >= 0xD0 && Marker <= 0xD7);
}

// Which Huffman tables (DC and AC, ids 0 to 3) the file has defined so far.
using FDefinedTables = std::array<std::array<bool, 4>, 2>;

bool AreTablesSafe(std::span<const std::uint8_t> Bytes, std::size_t Segment, FDefinedTables& Defined)
{
	std::int64_t Remaining = static_cast<std::int64_t>((ByteAt(Bytes, Segment) << 8) | ByteAt(Bytes, Segment + 1)) - 2;
	std::size_t Cursor = Segment + 2;
	while (Remaining > 0)
	{
		const std::uint32_t ClassAndId = ByteAt(Bytes, Cursor);
		if ((ClassAndId >> 4) <= 1 && (ClassAndId & 15) <= 3)
		{
			Defined[ClassAndId >> 4][ClassAndId & 15] = true;
		}
		std::uint32_t Symbols = 0;
		for (std::size_t Length = 0; Length < 16; ++Length)
		{
			Symbols += ByteAt(Bytes, Cursor + 1 + Length);
		}
		if (Symbols > 256)
		{
			return false;
		}
		Cursor += 17 + Symbols;
		Remaining -= 17 + static_cast<std::int64_t>(Symbols);
	}
	return true;
}
// The decoder does not clear its tables, so a scan that selects one the file never defined
// decodes through uninitialised memory. A baseline scan uses both tables of each component;
// a progressive one its DC table only in a first DC scan, its AC table only in AC scans.
bool AreScanTablesDefined(std::span<const std::uint8_t> Bytes, std::size_t Segment, bool bProgressive,
                          const FDefinedTables& Defined)
{
	const std::uint32_t Components = ByteAt(Bytes, Segment + 2);
	const std::size_t Spectral = Segment + 3 + 2 * std::size_t(Components);
	const bool bDcScan = ByteAt(Bytes, Spectral) == 0;
	const bool bDcRefinement = (ByteAt(Bytes, Spectral + 2) >> 4) != 0;
	const bool bUsesDc = !bProgressive || (bDcScan && !bDcRefinement);
	const bool bUsesAc = !bProgressive || !bDcScan;
	for (std::uint32_t Component = 0; Component < Components; ++Component)
	{
		const std::uint32_t Tables = ByteAt(Bytes, Segment + 4 + 2 * std::size_t(Component));
		// Ids above 3 are refused by the decoder itself.
		const std::uint32_t Dc = Tables >> 4;
		const std::uint32_t Ac = Tables & 15;
		if ((bUsesDc && Dc <= 3 && !Defined[0][Dc]) || (bUsesAc && Ac <= 3 && !Defined[1][Ac]))
		{
			return false;
		}
	}
	return true;
}
} // namespace

bool HasSafeJpegHuffmanTables(std::span<const std::uint8_t> Bytes)
{
	// The decoder takes any run of 0xFF fill bytes before the start-of-image marker.
	std::size_t Position = 1;
	while (Position < Bytes.size() && Bytes[Position] == 0xFF)
	{
		++Position;
	}
	if (Bytes.empty() || Bytes[0] != 0xFF || Position >= Bytes.size() || Bytes[Position] != 0xD8)
	{
		return true;
	}
	++Position;
	FDefinedTables Defined{};
	bool bProgressive = false;
	while (Position + 1 < Bytes.size())
	{
		if (Bytes[Position] != 0xFF)
		{
			++Position; // stray bytes between segments: the decoder skips them too
			continue;
		}
		std::uint32_t Marker = Bytes[Position + 1];
		if (Marker == 0xFF || IsStandaloneMarker(Marker) || Marker == 0x00)
		{
			++Position;
			continue;
		}
		if (Marker == 0xD9)
		{
			return true;
		}
		const std::size_t Segment = Position + 2;
		const std::size_t Length = (ByteAt(Bytes, Segment) << 8) | ByteAt(Bytes, Segment + 1);
		if (Marker == 0xC4 && !AreTablesSafe(Bytes, Segment, Defined))
		{
			return false;
		}
		if (Marker == 0xC2)
		{
			bProgressive = true;
		}
		if (Marker == 0xDA && !AreScanTablesDefined(Bytes, Segment, bProgressive, Defined))
		{
			return false;
		}
		Position = Segment + (Length < 2 ? 2 : Length);
		if (Marker == 0xDA)
		{
			// Skip the entropy-coded data up to the next real marker.
			while (Position + 1 < Bytes.size() &&
			       !(Bytes[Position] == 0xFF && Bytes[Position + 1] != 0x00 && Bytes[Position + 1] != 0xFF &&
			         !(Bytes[Position + 1] >= 0xD0 && Bytes[Position + 1] <= 0xD7)))
			{
				++Position;
			}
		}
	}
	return true;
}
