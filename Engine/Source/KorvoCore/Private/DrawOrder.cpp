/*
 * Sorts item indices from farthest to nearest, leaving equal distances in input order.
 */
#include "KorvoCore/DrawOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

std::vector<std::uint32_t> OrderBackToFront(std::span<const float> Distances)
{
	std::vector<std::uint32_t> Order(Distances.size());
	std::iota(Order.begin(), Order.end(), 0u);
	auto Key = [Distances](std::uint32_t Index)
	{
		const float Distance = Distances[Index];
		// NaN would break the consistent ordering the sort requires, so it ranks as nearest and
		// comes last.
		return std::isnan(Distance) ? -std::numeric_limits<float>::infinity() : Distance;
	};
	std::stable_sort(Order.begin(), Order.end(), [&Key](std::uint32_t A, std::uint32_t B) { return Key(A) > Key(B); });
	return Order;
}
