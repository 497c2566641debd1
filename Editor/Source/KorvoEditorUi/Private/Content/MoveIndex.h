#pragma once

// The move lines of a relocation found by a path's own folders: a line takes a path along when
// one of its two paths is the path or a folder of it, so a path looks up as many names as it has
// rather than every line, and judging a record costs time in proportion to its size. The index
// refers to the changes it was made from, which must stay as they are while it is used. No state
// beyond that; any thread.

#include "KorvoEditorUi/Content/ContentOperations.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ContentPaths
{
class FMoveIndex
{
public:
	explicit FMoveIndex(const std::vector<FContentPathChange>& Changes);

	// The changes whose old path (bByOld) or new path is Path or a folder of Path, in no order.
	std::vector<std::size_t> FindTaking(std::string_view Path, bool bByOld) const;
	// The first change, in the record's order, whose old path is Path or a folder of it; none when
	// no change takes it along.
	std::size_t FindFirstTaking(std::string_view Path) const;
	// The first change whose old path (bByOld) or new path is that of an earlier one, and that
	// earlier one; None twice when no two changes share one.
	std::pair<std::size_t, std::size_t> FindRepeated(bool bByOld) const;

	static constexpr std::size_t None = static_cast<std::size_t>(-1);

private:
	const std::vector<FContentPathChange>& Changes;
	std::unordered_multimap<std::uint64_t, std::size_t> ByOld;
	std::unordered_multimap<std::uint64_t, std::size_t> ByNew;
};
} // namespace ContentPaths
