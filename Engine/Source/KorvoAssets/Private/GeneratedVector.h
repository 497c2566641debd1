#pragma once

// Builds a std::vector whose every element is computed: the vector is sized once and each
// element is constructed from its value, so large fresh arrays (decoded accessors, vertex
// records, indices) are written once instead of filled with defaults and then overwritten.

#include <cstddef>
#include <iterator>
#include <vector>

namespace KorvoGeneratedVector
{
// Stands for element Index until the vector constructs it: the conversion's result then
// initialises the element in place, where returning a T would be built aside and copied.
template <typename T, typename TGenerate> struct TGeneratedElement
{
	const TGenerate* Generate;
	std::size_t Index;

	operator T() const { return (*Generate)(Index); }
};

// Element Index of the sequence is Generate(Index). Random access so that the vector's range
// constructor sizes itself from the distance; only what that constructor uses is defined.
template <typename T, typename TGenerate> class TGeneratingIterator
{
public:
	using iterator_category = std::random_access_iterator_tag;
	using value_type = T;
	using difference_type = std::ptrdiff_t;
	using pointer = const T*;
	using reference = TGeneratedElement<T, TGenerate>;

	TGeneratingIterator(const TGenerate* InGenerate, std::size_t InIndex) : Generate(InGenerate), Index(InIndex) {}

	reference operator*() const { return {Generate, Index}; }
	TGeneratingIterator& operator++()
	{
		++Index;
		return *this;
	}
	TGeneratingIterator operator++(int)
	{
		TGeneratingIterator Previous = *this;
		++Index;
		return Previous;
	}
	difference_type operator-(const TGeneratingIterator& Other) const
	{
		return static_cast<difference_type>(Index) - static_cast<difference_type>(Other.Index);
	}
	bool operator==(const TGeneratingIterator& Other) const { return Index == Other.Index; }

private:
	const TGenerate* Generate;
	std::size_t Index;
};
} // namespace KorvoGeneratedVector

// Count elements, element Index being Generate(Index), in index order.
template <typename T, typename TGenerate>
std::vector<T> MakeGeneratedVector(std::size_t Count, const TGenerate& Generate)
{
	using FIterator = KorvoGeneratedVector::TGeneratingIterator<T, TGenerate>;
	return std::vector<T>(FIterator(&Generate, 0), FIterator(&Generate, Count));
}
