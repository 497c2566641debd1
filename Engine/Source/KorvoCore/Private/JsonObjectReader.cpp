#include "KorvoCore/JsonObjectReader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
using FJson = nlohmann::ordered_json;
using FObject = FJson::object_t;
using FEntries = FObject::Container;

// Below this many keys a linear scan for a duplicate is cheaper than a hash table.
constexpr std::size_t IndexedObjectSize = 16;

// One open array or object while the text is read.
struct FOpenValue
{
	FJson* Value = nullptr;
	std::unordered_map<std::string, std::size_t> KeyIndex; // filled once the object grows
};

// Builds the document itself: the JSON library's own builder looks every new key up in the
// order-keeping object by linear search, which makes one object of n keys cost n^2.
class FOrderedJsonBuilder
{
public:
	explicit FOrderedJsonBuilder(FJson& InRoot) : Root(InRoot) {}

	bool null() { return Add(FJson()); }
	bool boolean(bool Value) { return Add(FJson(Value)); }
	bool number_integer(FJson::number_integer_t Value) { return Add(FJson(Value)); }
	bool number_unsigned(FJson::number_unsigned_t Value) { return Add(FJson(Value)); }
	bool number_float(FJson::number_float_t Value, const FJson::string_t&) { return Add(FJson(Value)); }
	bool string(FJson::string_t& Value) { return Add(FJson(std::move(Value))); }
	bool binary(FJson::binary_t& Value) { return Add(FJson::binary(std::move(Value))); }
	bool start_object(std::size_t) { return Open(FJson::object()); }
	bool start_array(std::size_t) { return Open(FJson::array()); }
	bool end_object() { return Close(); }
	bool end_array() { return Close(); }

	bool key(FJson::string_t& Key)
	{
		PendingKey = std::move(Key);
		return true;
	}

	bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& Error)
	{
		Result.Failure = EJsonParseFailure::Syntax;
		Result.Detail = Error.what();
		return false;
	}

	FJsonParseResult Result;

private:
	FJson& Root;
	std::vector<FOpenValue> Stack;
	FJson::string_t PendingKey;
	bool bHasRoot = false;

	bool Open(FJson Value)
	{
		if (Stack.size() >= MaxJsonNestingDepth)
		{
			Result.Failure = EJsonParseFailure::TooDeep;
			Result.Detail = fmt::format("arrays and objects are nested deeper than {} levels", MaxJsonNestingDepth);
			return false;
		}
		FJson* Placed = Place(std::move(Value));
		Stack.push_back(FOpenValue{Placed, {}});
		return true;
	}

	bool Close()
	{
		Stack.pop_back();
		return true;
	}

	bool Add(FJson Value)
	{
		Place(std::move(Value));
		return true;
	}

	FJson* Place(FJson Value)
	{
		if (Stack.empty())
		{
			Root = std::move(Value);
			bHasRoot = true;
			return &Root;
		}
		FOpenValue& Parent = Stack.back();
		if (Parent.Value->is_array())
		{
			Parent.Value->get_ref<FJson::array_t&>().push_back(std::move(Value));
			return &Parent.Value->get_ref<FJson::array_t&>().back();
		}
		FEntries& Entries = Parent.Value->get_ref<FObject&>();
		if (FJson* Existing = FindEntry(Parent, Entries))
		{
			*Existing = std::move(Value);
			return Existing;
		}
		Entries.emplace_back(std::move(PendingKey), std::move(Value));
		if (!Parent.KeyIndex.empty())
		{
			Parent.KeyIndex.emplace(Entries.back().first, Entries.size() - 1);
		}
		return &Entries.back().second;
	}

	// The entry already holding PendingKey, if any. Small objects are scanned; a larger one
	// gets a key table on first need, kept up to date as entries are added.
	FJson* FindEntry(FOpenValue& Parent, FEntries& Entries)
	{
		if (Entries.size() < IndexedObjectSize)
		{
			const auto Found = std::find_if(Entries.begin(), Entries.end(),
			                                [this](const auto& Entry) { return Entry.first == PendingKey; });
			return Found == Entries.end() ? nullptr : &Found->second;
		}
		if (Parent.KeyIndex.empty())
		{
			Parent.KeyIndex.reserve(Entries.size() * 2);
			for (std::size_t Index = 0; Index < Entries.size(); ++Index)
			{
				Parent.KeyIndex.emplace(Entries[Index].first, Index);
			}
		}
		const auto Found = Parent.KeyIndex.find(PendingKey);
		return Found == Parent.KeyIndex.end() ? nullptr : &Entries[Found->second].second;
	}
};
} // namespace

FJsonParseResult ParseOrderedJsonText(std::string_view Text, nlohmann::ordered_json& OutDocument, bool bAllowComments)
{
	OutDocument = FJson();
	FJsonParseResult Result;
	try
	{
		FOrderedJsonBuilder Builder(OutDocument);
		const bool bParsed = FJson::sax_parse(Text.begin(), Text.end(), &Builder, nlohmann::json::input_format_t::json,
		                                      true, bAllowComments);
		Result = std::move(Builder.Result);
		if (bParsed && Result)
		{
			return Result;
		}
		if (Result)
		{
			Result.Failure = EJsonParseFailure::Syntax;
			Result.Detail = "the text is not JSON";
		}
	}
	catch (const std::bad_alloc&)
	{
		Result.Failure = EJsonParseFailure::OutOfMemory;
		Result.Detail = "the JSON value does not fit in memory";
	}
	catch (const std::exception& Error)
	{
		Result.Failure = EJsonParseFailure::Syntax;
		Result.Detail = Error.what();
	}
	OutDocument = FJson(FJson::value_t::discarded);
	return Result;
}

const std::string* FindUnknownJsonKey(const nlohmann::ordered_json& Object,
                                      std::initializer_list<std::string_view> Known)
{
	if (!Object.is_object())
	{
		return nullptr;
	}
	for (const auto& Entry : Object.get_ref<const FObject&>())
	{
		if (std::find(Known.begin(), Known.end(), std::string_view(Entry.first)) == Known.end())
		{
			return &Entry.first;
		}
	}
	return nullptr;
}

std::string JoinJsonKeyPath(std::string_view Parent, std::string_view Key)
{
	return Parent.empty() ? std::string(Key) : fmt::format("{}.{}", Parent, Key);
}

std::string JoinJsonIndexPath(std::string_view Parent, std::size_t Index)
{
	return fmt::format("{}[{}]", Parent, Index);
}
