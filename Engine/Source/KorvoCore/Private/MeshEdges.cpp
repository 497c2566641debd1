/*
 * Turns a triangle index list into a line list that holds each undirected edge once, ordered by
 * its lower and then its higher vertex index.
 */
#include "KorvoCore/MeshEdges.h"

#include <algorithm>

std::vector<std::uint32_t> BuildEdgeIndices(const std::vector<std::uint32_t>& TriangleIndices)
{
	// One or two indices left over after the last full triangle are ignored.
	const std::size_t TriangleCount = TriangleIndices.size() / 3;
	std::vector<std::uint64_t> Keys;
	Keys.reserve(TriangleCount * 3);
	auto AddEdge = [&Keys](std::uint32_t A, std::uint32_t B)
	{
		if (A != B)
		{
			// The smaller index goes in the high half, so edges 7-3 and 3-7 give the same key and
			// std::unique can drop one.
			Keys.push_back((std::uint64_t(std::min(A, B)) << 32) | std::max(A, B));
		}
	};
	for (std::size_t Triangle = 0; Triangle < TriangleCount; ++Triangle)
	{
		const std::uint32_t I0 = TriangleIndices[Triangle * 3];
		const std::uint32_t I1 = TriangleIndices[Triangle * 3 + 1];
		const std::uint32_t I2 = TriangleIndices[Triangle * 3 + 2];
		AddEdge(I0, I1);
		AddEdge(I1, I2);
		AddEdge(I2, I0);
	}
	std::sort(Keys.begin(), Keys.end());
	Keys.erase(std::unique(Keys.begin(), Keys.end()), Keys.end());

	std::vector<std::uint32_t> Lines;
	Lines.reserve(Keys.size() * 2);
	for (const std::uint64_t Key : Keys)
	{
		Lines.push_back(static_cast<std::uint32_t>(Key >> 32));
		Lines.push_back(static_cast<std::uint32_t>(Key & 0xFFFFFFFFu));
	}
	return Lines;
}
