/*
 * Parses JSON text into an order-keeping document and reads typed members out of it. The library's
 * parser calls FOrderedJsonBuilder for each token; the builder stages the members of open objects
 * on a stack, counts bytes and depth, and stops the parse by returning false. Failures come back
 * as a result, with the document set to discarded. The ReadJson functions share one contract: a
 * missing member is a success that leaves Out alone, so callers put their default there first, and
 * a member of the wrong type is a failure that leaves Out alone too.
 */
#include "KorvoCore/JsonObjectReader.h"

#include "JsonTextWalk.h"
#include "QuotedText.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
using FJson = nlohmann::ordered_json;
using FObject = FJson::object_t;
// An open object's members: kept apart from the order-keeping object until it closes,
// because that object's entries have a constant key and are copied, value and all, each
// time its storage grows; these pairs move.
using FStagedEntries = std::vector<std::pair<std::string, FJson>>;

// Below this many keys a new key is checked against the earlier ones as it arrives; a
// larger object has its duplicates merged once, when it closes.
constexpr std::size_t ScannedObjectSize = 16;

// Keeps the first place and the last value of every key, as the JSON library does, in one
// pass over an open-addressing table of entry numbers (no allocation per key).
void MergeDuplicateKeys(FStagedEntries& Entries)
{
	// A power of two lets the mask stand in for a modulo, and a table at least twice the number of
	// entries always has an empty slot to end a search. 20 entries get 64 slots.
	std::size_t TableSize = 1;
	while (TableSize < Entries.size() * 2)
	{
		TableSize *= 2;
	}
	constexpr std::uint32_t Empty = UINT32_MAX;
	std::vector<std::uint32_t> Table(TableSize, Empty);
	std::vector<bool> Merged(Entries.size(), false);
	bool bAnyMerged = false;
	const std::hash<std::string_view> Hash;
	for (std::uint32_t Index = 0; Index < Entries.size(); ++Index)
	{
		const std::string_view Key = Entries[Index].first;
		for (std::size_t Slot = Hash(Key) & (TableSize - 1);; Slot = (Slot + 1) & (TableSize - 1))
		{
			if (Table[Slot] == Empty)
			{
				Table[Slot] = Index;
				break;
			}
			if (Entries[Table[Slot]].first == Key)
			{
				// The later value moves to the first place of its key: a:1, b:2, a:3 becomes a:3,
				// b:2. Keys are not moved in this loop, so they can still be compared.
				Entries[Table[Slot]].second = std::move(Entries[Index].second);
				Merged[Index] = true;
				bAnyMerged = true;
				break;
			}
		}
	}
	if (!bAnyMerged)
	{
		return;
	}
	std::size_t Kept = 0;
	for (std::size_t Index = 0; Index < Entries.size(); ++Index)
	{
		if (!Merged[Index])
		{
			// Skips moving an entry onto itself, which could lose its content.
			if (Kept != Index)
			{
				Entries[Kept] = std::move(Entries[Index]);
			}
			++Kept;
		}
	}
	Entries.resize(Kept);
}

// One open array or object while the text is read.
struct FOpenValue
{
	FJson* Value = nullptr;
	FStagedEntries Members; // objects only
};

// Builds the document itself: the JSON library's own builder looks every new key up in the
// order-keeping object by linear search, which makes one object of n keys cost n^2.
class FOrderedJsonBuilder
{
public:
	FOrderedJsonBuilder(FJson& InRoot, std::size_t InMaxBytes) : Root(InRoot), MaxBytes(InMaxBytes) {}

	bool null() { return Add(FJson()); }
	bool boolean(bool Value) { return Add(FJson(Value)); }
	bool number_integer(FJson::number_integer_t Value) { return Add(FJson(Value)); }
	bool number_unsigned(FJson::number_unsigned_t Value) { return Add(FJson(Value)); }
	bool number_float(FJson::number_float_t Value, const FJson::string_t&) { return Add(FJson(Value)); }
	bool string(FJson::string_t& Value)
	{
		// Measured before the move, which may leave the string empty.
		const std::size_t Heap = HeapBytes(Value);
		return Add(FJson(std::move(Value)), Heap);
	}
	bool binary(FJson::binary_t& Value) { return Add(FJson::binary(std::move(Value))); }
	bool start_object(std::size_t) { return Open(FJson::value_t::object); }
	bool start_array(std::size_t) { return Open(FJson::value_t::array); }
	bool end_array() { return Close(); }

	bool end_object()
	{
		FOpenValue& Open = Stack.back();
		// A smaller object has no duplicates left, since Place replaced them as they came.
		if (Open.Members.size() >= ScannedObjectSize)
		{
			MergeDuplicateKeys(Open.Members);
		}
		FObject& Object = Open.Value->get_ref<FObject&>();
		// Room for all members at once, so the object never grows and copies its entries.
		Object.reserve(Open.Members.size());
		for (auto& [Key, Value] : Open.Members)
		{
			Object.emplace_back(std::move(Key), std::move(Value));
		}
		return Close();
	}

	bool key(FJson::string_t& Key)
	{
		// Held until the value arrives: Spend needs its length and Place its text.
		PendingKey = std::move(Key);
		return true;
	}

	bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& Error)
	{
		Result.Failure = EJsonParseFailure::Syntax;
		Result.Detail = CutJsonLibraryQuote(Error.what());
		return false;
	}

	FJsonParseResult Result;

private:
	FJson& Root;
	std::vector<FOpenValue> Stack; // innermost last
	FJson::string_t PendingKey;
	std::size_t MaxBytes = SIZE_MAX;
	// Only ever grows: a value later replaced by a duplicate key still counts against the budget.
	std::size_t Bytes = 0;

	static std::size_t HeapBytes(const FJson::string_t& Text)
	{
		// An estimate: a text shorter than the string object counts as stored inside it, a longer
		// one as its length and the closing NUL.
		return Text.size() < sizeof(FJson::string_t) ? 0 : Text.size() + 1;
	}

	// Counts what a value placed in its parent takes; false once past the budget.
	bool Spend(std::size_t Own)
	{
		// An open parent that is not an array is an object, where the key and its pair are paid
		// for as well. The root has no parent and costs a plain value.
		const bool bMember = !Stack.empty() && !Stack.back().Value->is_array();
		Bytes += Own + (bMember ? sizeof(std::pair<std::string, FJson>) + HeapBytes(PendingKey) : sizeof(FJson));
		if (Bytes <= MaxBytes)
		{
			return true;
		}
		Result.Failure = EJsonParseFailure::OverBudget;
		Result.Detail = fmt::format("the JSON value would take more than {} bytes", MaxBytes);
		return false;
	}

	bool Open(FJson::value_t Type)
	{
		// Checked before the push, so exactly MaxJsonNestingDepth levels may be open at once.
		if (Stack.size() >= MaxJsonNestingDepth)
		{
			Result.Failure = EJsonParseFailure::TooDeep;
			Result.Detail = fmt::format("arrays and objects are nested deeper than {} levels", MaxJsonNestingDepth);
			return false;
		}
		if (!Spend(Type == FJson::value_t::object ? sizeof(FObject) : sizeof(FJson::array_t)))
		{
			return false;
		}
		// Placed before the push, because Place takes the top of the stack as the parent.
		FJson* Placed = Place(FJson(Type));
		Stack.push_back(FOpenValue{Placed, {}});
		return true;
	}

	bool Close()
	{
		Stack.pop_back();
		return true;
	}

	bool Add(FJson&& Value, std::size_t Heap = 0)
	{
		// Paid for before it is stored, so a value over the budget never enters the document.
		if (!Spend(Heap))
		{
			return false;
		}
		Place(std::move(Value));
		return true;
	}

	// A parent gains no member while a child is open, so the pointers on the stack stay valid;
	// moving a staged vector keeps its storage.
	FJson* Place(FJson&& Value)
	{
		if (Stack.empty())
		{
			Root = std::move(Value);
			return &Root;
		}
		FOpenValue& Parent = Stack.back();
		if (Parent.Value->is_array())
		{
			FJson::array_t& Items = Parent.Value->get_ref<FJson::array_t&>();
			Items.push_back(std::move(Value));
			return &Items.back();
		}
		FStagedEntries& Members = Parent.Members;
		// A repeated key gets the new value in its old place. Once 16 members are staged, new ones
		// are appended unchecked and end_object merges them.
		if (Members.size() < ScannedObjectSize)
		{
			for (auto& Member : Members)
			{
				if (Member.first == PendingKey)
				{
					Member.second = std::move(Value);
					return &Member.second;
				}
			}
		}
		Members.emplace_back(std::move(PendingKey), std::move(Value));
		return &Members.back().second;
	}
};
} // namespace

FJsonParseResult ParseOrderedJsonText(std::string_view Text, nlohmann::ordered_json& OutDocument, bool bAllowComments)
{
	return ParseOrderedJsonText(Text, OutDocument, FJsonParseOptions{.bAllowComments = bAllowComments});
}

FJsonParseResult ParseOrderedJsonText(std::string_view Text, nlohmann::ordered_json& OutDocument,
                                      const FJsonParseOptions& Options)
{
	// Cleared first, so nothing of an earlier document remains.
	OutDocument = FJson();
	FJsonParseResult Result;
	// The JSON library's reader takes a NUL byte for the end of the text, so whatever follows
	// one would pass unread; JSON allows no raw NUL anywhere.
	if (Text.find('\0') != std::string_view::npos)
	{
		Result.Failure = EJsonParseFailure::Syntax;
		Result.Detail = "the text holds a NUL byte";
		OutDocument = FJson(FJson::value_t::discarded);
		return Result;
	}
	try
	{
		FOrderedJsonBuilder Builder(OutDocument, Options.MaxBytes);
		// The true asks for strict parsing: anything but whitespace, or comments where allowed,
		// after the value is an error.
		const bool bParsed = FJson::sax_parse(Text.begin(), Text.end(), &Builder, nlohmann::json::input_format_t::json,
		                                      true, Options.bAllowComments);
		Result = std::move(Builder.Result);
		if (bParsed && Result)
		{
			return Result;
		}
		// The parser stopped without the builder giving a reason, so a general one is filled in.
		if (Result)
		{
			Result.Failure = EJsonParseFailure::Syntax;
			Result.Detail = "the text is not JSON";
		}
	}
	catch (const std::bad_alloc&)
	{
		// Running out of memory is reported like other failures and does not reach the caller as
		// an exception.
		Result.Failure = EJsonParseFailure::OutOfMemory;
		Result.Detail = "the JSON value does not fit in memory";
	}
	catch (const std::exception& Error)
	{
		Result.Failure = EJsonParseFailure::Syntax;
		Result.Detail = CutJsonLibraryQuote(Error.what());
	}
	// Failures after the parse began end here, so a half-built document is not left behind.
	OutDocument = FJson(FJson::value_t::discarded);
	return Result;
}

// Parsing keeps the last value of a repeated key; for the listed root keys this puts the first one
// back. With {"a":1,"a":2} and the key a, the document goes from 2 to 1. Text must be the text
// that Document was parsed from.
FJsonParseResult KeepFirstRootValues(std::string_view Text, std::initializer_list<std::string_view> Keys,
                                     nlohmann::ordered_json& Document)
{
	if (!Document.is_object())
	{
		return {};
	}
	constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
	if (Text.starts_with(ByteOrderMark))
	{
		Text.remove_prefix(ByteOrderMark.size());
	}
	// For a text of only whitespace the search gives npos, which the minimum turns into the full
	// length.
	Text.remove_prefix(std::min(Text.find_first_not_of(" \t\n\r"), Text.size()));
	try
	{
		// The walk ends at an unknown name that no known one precedes, so the root's first name
		// is taken as known too; no more than that and Keys is listed, whatever the root holds.
		bool bFirstName = true;
		const auto IsListed = [&bFirstName, Keys](std::string_view Key)
		{
			const bool bListed = bFirstName || std::ranges::find(Keys, Key) != Keys.end();
			bFirstName = false;
			return bListed;
		};
		const FJsonTextObject Root = ListJsonTextMembers(Text, IsListed);
		for (const std::string_view Key : Keys)
		{
			const FJsonTextMember* Member = Root.Find(Key);
			// Both views starting at the same character means that the key occurs once, so the
			// document already holds the right value.
			if (Member == nullptr || Member->FirstValue.data() == Member->Value.data())
			{
				continue;
			}
			FJson First;
			if (FJsonParseResult Parsed = ParseOrderedJsonText(Member->FirstValue, First); !Parsed)
			{
				Document = FJson(FJson::value_t::discarded);
				return Parsed;
			}
			// The key exists already, so the assignment changes its value and keeps its place in
			// the order.
			Document[std::string(Key)] = std::move(First);
		}
	}
	catch (const std::bad_alloc&)
	{
		Document = FJson(FJson::value_t::discarded);
		return {EJsonParseFailure::OutOfMemory, "the JSON value does not fit in memory"};
	}
	return {};
}

// Returns the first unlisted key in document order, or null when there is none or Object is no
// object. The pointer leads into Object and is valid only while that stays unchanged.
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
	// At the root, where Parent is empty, the key stands alone without a leading dot; otherwise
	// "a" and "b" give "a.b".
	return Parent.empty() ? std::string(Key) : fmt::format("{}.{}", Parent, Key);
}

std::string JoinJsonIndexPath(std::string_view Parent, std::size_t Index)
{
	return fmt::format("{}[{}]", Parent, Index);
}

std::string FormatJsonTypeError(std::string_view Path, std::string_view Expected)
{
	return fmt::format("'{}' must be {}", Path, Expected);
}

namespace
{
// The member, or null when Object is no object or lacks it.
const FJson* FindMember(const FJson& Object, std::string_view Key)
{
	if (!Object.is_object())
	{
		return nullptr;
	}
	const auto Found = Object.find(Key);
	return Found == Object.end() ? nullptr : &*Found;
}

FStatus TypeFailure(std::string_view Path, std::string_view Key, std::string_view Expected)
{
	return FStatus::Failure(FormatJsonTypeError(JoinJsonKeyPath(Path, Key), Expected));
}
} // namespace

FStatus ReadJsonNumber(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key, double& Out,
                       std::string_view Expected)
{
	const FJson* Member = FindMember(Object, Key);
	if (Member == nullptr)
	{
		return FStatus::Success();
	}
	// A member that is present but null is not a number and fails, unlike a missing one.
	if (!Member->is_number())
	{
		return TypeFailure(Path, Key, Expected);
	}
	Out = Member->get<double>();
	return FStatus::Success();
}

FStatus ReadJsonText(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key,
                     std::string& Out, std::string_view Expected)
{
	const FJson* Member = FindMember(Object, Key);
	if (Member == nullptr)
	{
		return FStatus::Success();
	}
	if (!Member->is_string())
	{
		return TypeFailure(Path, Key, Expected);
	}
	Out = Member->get_ref<const std::string&>();
	return FStatus::Success();
}

FStatus ReadJsonBool(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key, bool& Out,
                     std::string_view Expected)
{
	const FJson* Member = FindMember(Object, Key);
	if (Member == nullptr)
	{
		return FStatus::Success();
	}
	if (!Member->is_boolean())
	{
		return TypeFailure(Path, Key, Expected);
	}
	Out = Member->get<bool>();
	return FStatus::Success();
}

bool ReadJsonFloatValue(const nlohmann::ordered_json& Value, float& Out)
{
	if (!Value.is_number())
	{
		return false;
	}
	const double Number = Value.get<double>();
	// Beyond the largest float plus half a step the nearest float is infinity; converting such
	// a double is undefined, so the rounding is spelled out.
	const double Largest = static_cast<double>(std::numeric_limits<float>::max());
	// Written as a negated comparison so that NaN is refused too. 3.5e38 is refused, as it lies
	// well past the limit.
	if (!(std::abs(Number) < Largest + std::ldexp(1.0, 103)))
	{
		return false;
	}
	// A number just above the largest float becomes that float with its sign kept.
	Out = std::abs(Number) > Largest ? static_cast<float>(std::copysign(Largest, Number)) : static_cast<float>(Number);
	return true;
}

FStatus ReadJsonFloat(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key, float& Out,
                      std::string_view Expected)
{
	const FJson* Member = FindMember(Object, Key);
	if (Member == nullptr)
	{
		return FStatus::Success();
	}
	float Value = 0.0f;
	if (!ReadJsonFloatValue(*Member, Value))
	{
		return TypeFailure(Path, Key, Expected);
	}
	Out = Value;
	return FStatus::Success();
}

FStatus ReadJsonInteger(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key,
                        std::int64_t& Out, std::string_view Expected)
{
	const FJson* Member = FindMember(Object, Key);
	if (Member == nullptr)
	{
		return FStatus::Success();
	}
	// Depends on how the number was written: 3 passes, 3.0 is a float and fails.
	if (!Member->is_number_integer())
	{
		return TypeFailure(Path, Key, Expected);
	}
	// The parser stores non-negative integers as unsigned. Those above INT64_MAX are held at it,
	// because a plain conversion would make them negative.
	Out = Member->is_number_unsigned() && Member->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)
	          ? INT64_MAX
	          : Member->get<std::int64_t>();
	return FStatus::Success();
}

FStatus ReadJsonArray(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key,
                      const nlohmann::ordered_json*& Out, std::string_view Expected)
{
	const FJson* Member = FindMember(Object, Key);
	if (Member == nullptr)
	{
		return FStatus::Success();
	}
	if (!Member->is_array())
	{
		return TypeFailure(Path, Key, Expected);
	}
	// Out points into Object and owns nothing, so it must not be used after Object changes or goes
	// away.
	Out = Member;
	return FStatus::Success();
}

FStatus ReadJsonObject(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key,
                       const nlohmann::ordered_json*& Out, std::string_view Expected)
{
	const FJson* Member = FindMember(Object, Key);
	if (Member == nullptr)
	{
		return FStatus::Success();
	}
	if (!Member->is_object())
	{
		return TypeFailure(Path, Key, Expected);
	}
	Out = Member;
	return FStatus::Success();
}

FStatus ReadJsonTextList(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key,
                         std::vector<std::string>& Out, std::string_view Expected)
{
	const FJson* Member = FindMember(Object, Key);
	if (Member == nullptr)
	{
		return FStatus::Success();
	}
	// An empty array passes and gives an empty list; a single item that is no string fails the
	// whole list.
	if (!Member->is_array() ||
	    !std::all_of(Member->begin(), Member->end(), [](const FJson& Item) { return Item.is_string(); }))
	{
		return TypeFailure(Path, Key, Expected);
	}
	std::vector<std::string> Texts;
	Texts.reserve(Member->size());
	for (const FJson& Item : *Member)
	{
		Texts.push_back(Item.get_ref<const std::string&>());
	}
	Out = std::move(Texts);
	return FStatus::Success();
}

FStatus ReadJsonNumbers(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key,
                        std::span<double> Out, std::string_view Expected)
{
	const FJson* Member = FindMember(Object, Key);
	if (Member == nullptr)
	{
		return FStatus::Success();
	}
	// The array must have exactly as many numbers as Out has places. All items are checked before
	// the first is written, so Out is never half filled.
	if (!Member->is_array() || Member->size() != Out.size() ||
	    !std::all_of(Member->begin(), Member->end(), [](const FJson& Item) { return Item.is_number(); }))
	{
		return TypeFailure(Path, Key, Expected);
	}
	for (std::size_t Index = 0; Index < Out.size(); ++Index)
	{
		Out[Index] = (*Member)[Index].get<double>();
	}
	return FStatus::Success();
}

// Finds the deepest nesting of brackets in one pass without recursion or building values. [{}]
// gives 2. The text is not checked for being valid JSON, and opening and closing brackets need not
// match in kind.
std::size_t MeasureJsonDepth(std::string_view Text, std::size_t Limit)
{
	std::size_t Depth = 0;
	std::size_t Deepest = 0;
	bool bInString = false;
	bool bEscaped = false;
	for (const char Character : Text)
	{
		if (bInString)
		{
			if (bEscaped)
			{
				bEscaped = false;
			}
			else if (Character == '\\')
			{
				bEscaped = true;
			}
			else if (Character == '"')
			{
				bInString = false;
			}
			continue;
		}
		if (Character == '"')
		{
			bInString = true;
		}
		else if (Character == '[' || Character == '{')
		{
			++Depth;
			if (Depth > Deepest)
			{
				Deepest = Depth;
				if (Deepest > Limit)
				{
					// Stops at the first level past the limit, so Limit + 1 means "too deep" and
					// not the real depth.
					return Limit + 1;
				}
			}
		}
		else if ((Character == ']' || Character == '}') && Depth > 0)
		{
			// Reached only with Depth above 0: a stray closing bracket would otherwise wrap the
			// unsigned count around to a huge depth.
			--Depth;
		}
	}
	return Deepest;
}
