/*
 * Looks up path changes through two hash tables, one keyed by old path and one by new, both
 * holding positions in the list of changes. A hash only proposes candidates; the lookups compare
 * the text before they accept one.
 */
#include "Content/MoveIndex.h"

#include <algorithm>

namespace ContentPaths
{
namespace
{
// FNV-1a, extended one byte at a time, so every folder of a path is hashed in one pass over it.
constexpr std::uint64_t HashStart = 14695981039346656037ull;

std::uint64_t Extend(std::uint64_t Hash, char Byte)
{
	return (Hash ^ static_cast<unsigned char>(Byte)) * 1099511628211ull;
}

std::uint64_t Hash(std::string_view Text)
{
	std::uint64_t Hashed = HashStart;
	for (const char Byte : Text)
	{
		Hashed = Extend(Hashed, Byte);
	}
	return Hashed;
}

const std::string& PathOf(const FContentPathChange& Change, bool bByOld)
{
	return bByOld ? Change.OldPath : Change.NewPath;
}
} // namespace

FMoveIndex::FMoveIndex(const std::vector<FContentPathChange>& InChanges) : Changes(InChanges)
{
	ByOld.reserve(Changes.size());
	ByNew.reserve(Changes.size());
	for (std::size_t Index = 0; Index < Changes.size(); ++Index)
	{
		// Several changes may share a path, so the tables are multimaps and keep them all.
		ByOld.emplace(Hash(Changes[Index].OldPath), Index);
		ByNew.emplace(Hash(Changes[Index].NewPath), Index);
	}
}

std::vector<std::size_t> FMoveIndex::FindTaking(std::string_view Path, bool bByOld) const
{
	const std::unordered_multimap<std::uint64_t, std::size_t>& Paths = bByOld ? ByOld : ByNew;
	std::vector<std::size_t> Found;
	std::uint64_t Hashed = HashStart;
	// Runs up to and including the full length, so "a/b/c" is looked up as "a", "a/b" and "a/b/c".
	for (std::size_t Length = 0; Length <= Path.size(); ++Length)
	{
		// Hashed covers exactly the first Length bytes here, so the lookup has to come before the
		// slash is added below.
		if (Length == Path.size() || Path[Length] == '/')
		{
			const auto [First, Last] = Paths.equal_range(Hashed);
			for (auto Entry = First; Entry != Last; ++Entry)
			{
				// Different paths can share a hash, so the text decides.
				if (PathOf(Changes[Entry->second], bByOld) == Path.substr(0, Length))
				{
					Found.push_back(Entry->second);
				}
			}
		}
		if (Length < Path.size())
		{
			Hashed = Extend(Hashed, Path[Length]);
		}
	}
	return Found;
}

std::size_t FMoveIndex::FindFirstTaking(std::string_view Path) const
{
	// None is the largest value of its type, so std::min replaces it with any real index, and it
	// remains when nothing matches.
	std::size_t First = None;
	for (const std::size_t Index : FindTaking(Path, true))
	{
		// A move to where it stands takes nothing anywhere.
		if (Changes[Index].OldPath != Changes[Index].NewPath)
		{
			First = std::min(First, Index);
		}
	}
	return First;
}

std::pair<std::size_t, std::size_t> FMoveIndex::FindRepeated(bool bByOld) const
{
	const std::unordered_multimap<std::uint64_t, std::size_t>& Paths = bByOld ? ByOld : ByNew;
	for (std::size_t Index = 0; Index < Changes.size(); ++Index)
	{
		const std::string& Path = PathOf(Changes[Index], bByOld);
		const auto [First, Last] = Paths.equal_range(Hash(Path));
		for (auto Entry = First; Entry != Last; ++Entry)
		{
			// Only earlier changes count, which also rules out the change itself. At the first
			// repeat just one earlier change can hold the path, so the order of entries in the
			// table does not affect the result: equal paths at 0, 1 and 2 give {1, 0}.
			if (Entry->second < Index && PathOf(Changes[Entry->second], bByOld) == Path)
			{
				return {Index, Entry->second};
			}
		}
	}
	return {None, None};
}
} // namespace ContentPaths
