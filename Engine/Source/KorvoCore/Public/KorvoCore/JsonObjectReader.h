#pragma once

// The strict reader shared by the engine's JSON formats. Parsing keeps key order (files
// round-trip as written) yet costs time linear in the text whatever its shape: many keys
// in one object, many duplicates, deep nesting. A duplicate key keeps its first position
// and its last value, as the JSON library does. Nesting deeper than MaxJsonNestingDepth is
// refused, so no later recursive walk (copy, dump, a reader's descent) can exhaust the
// stack. Nothing here throws: allocation failure becomes a failed result.
//
// Readers check the keys of an object first (FindUnknownJsonKey), then read typed values;
// each caller words its own sentence around the key path that failed.

#include "KorvoCore/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t MaxJsonNestingDepth = 512;

// How a text failed to become a JSON value.
enum class EJsonParseFailure : unsigned char
{
	None,
	Syntax,      // not JSON; the detail is the JSON library's own description
	TooDeep,     // arrays and objects nested deeper than MaxJsonNestingDepth
	OutOfMemory, // the value does not fit in memory
	OverBudget,  // the value would take more than the caller allows
};

struct FJsonParseResult
{
	EJsonParseFailure Failure = EJsonParseFailure::None;
	std::string Detail; // a sentence fragment without a final full stop

	explicit operator bool() const { return Failure == EJsonParseFailure::None; }
};

// The deepest nesting of arrays and objects in a JSON text, counted outside strings; stops
// counting once it passes Limit and then returns Limit + 1. Lets a reader refuse deep text
// before any parser recurses into it.
std::size_t MeasureJsonDepth(std::string_view Text, std::size_t Limit);

// Parses Text into OutDocument (kept in written key order). On failure OutDocument is
// discarded (is_discarded() holds) and the result says why. bAllowComments accepts /* */
// and // comments as the JSON library does.
FJsonParseResult ParseOrderedJsonText(std::string_view Text, nlohmann::ordered_json& OutDocument,
                                      bool bAllowComments = false);

struct FJsonParseOptions
{
	bool bAllowComments = false;
	// The most the document may take, counted as its values, containers and the text of its
	// keys and strings (the allocator's own overhead aside); past it the parse stops.
	std::size_t MaxBytes = SIZE_MAX;
};

FJsonParseResult ParseOrderedJsonText(std::string_view Text, nlohmann::ordered_json& OutDocument,
                                      const FJsonParseOptions& Options);

// Gives each of Keys that Text's root names more than once its first value in Document, the
// value Text was parsed into (which keeps the last), so a reader judges a repeated version by
// the member a look at the file's head stops at. Members named once are left as they are; a
// Document that is no object is left alone. On failure Document is discarded.
FJsonParseResult KeepFirstRootValues(std::string_view Text, std::initializer_list<std::string_view> Keys,
                                     nlohmann::ordered_json& Document);

// The first key of Object, in document order, that is not in Known; null when every key is
// known or Object is not an object. Linear in the object's size.
const std::string* FindUnknownJsonKey(const nlohmann::ordered_json& Object,
                                      std::initializer_list<std::string_view> Known);

// The first key of Text's root object, in document order, that is not in Known, found in one
// pass over the text without building its value: a reader whose first check is the root's
// keys refuses a file of a million unknown keys in the time it takes to read it. Empty when
// every root key is known, and whenever ParseOrderedJsonText might not accept Text as an
// object (then parse it for the full answer), so the two never disagree.
std::optional<std::string> ScanUnknownRootJsonKey(std::string_view Text, std::initializer_list<std::string_view> Known);

// "parent.child" or "parent[3]": the key path a message names.
std::string JoinJsonKeyPath(std::string_view Parent, std::string_view Key);
std::string JoinJsonIndexPath(std::string_view Parent, std::size_t Index);

// "'<path>' must be <Expected>": the sentence of a value of the wrong type.
std::string FormatJsonTypeError(std::string_view Path, std::string_view Expected);

// Typed reads of one member of Object, at Path ("" for the root). A missing member succeeds
// and leaves Out unchanged; a member of the wrong type fails with FormatJsonTypeError of the
// member's path and Expected. Numbers are read as double; callers narrow them.
FStatus ReadJsonNumber(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key, double& Out,
                       std::string_view Expected = "a number");
FStatus ReadJsonText(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key,
                     std::string& Out, std::string_view Expected = "text");
FStatus ReadJsonBool(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key, bool& Out,
                     std::string_view Expected = "true or false");
// A number whose nearest float is finite, rounded to that float (one just past the float range
// becomes the largest float, as rounding would have it).
FStatus ReadJsonFloat(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key, float& Out,
                      std::string_view Expected = "a number");
// ReadJsonFloat for a value itself (a list element): false when it is no such number.
bool ReadJsonFloatValue(const nlohmann::ordered_json& Value, float& Out);
// A JSON integer; one above the signed range reads as INT64_MAX, so range checks refuse it.
FStatus ReadJsonInteger(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key,
                        std::int64_t& Out, std::string_view Expected = "a whole number");
// Out points at the member, which the caller walks; it stays null when the member is missing.
FStatus ReadJsonArray(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key,
                      const nlohmann::ordered_json*& Out, std::string_view Expected = "a list");
FStatus ReadJsonObject(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key,
                       const nlohmann::ordered_json*& Out, std::string_view Expected = "an object");
// An array of texts; Out is written only when every element is text.
FStatus ReadJsonTextList(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key,
                         std::vector<std::string>& Out, std::string_view Expected = "a list of text");
// An array of exactly Out.size() numbers; Out is written only when all of them are numbers.
FStatus ReadJsonNumbers(const nlohmann::ordered_json& Object, std::string_view Path, std::string_view Key,
                        std::span<double> Out, std::string_view Expected);
