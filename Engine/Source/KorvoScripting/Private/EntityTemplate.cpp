/*
 * Turns a Lua table of the form {Component = {Field = value}} into a list of components with typed
 * values, checked against the type registry. The first pass walks the Lua tables into nested maps
 * and stops at the first error. The second walks the registry and picks out what was read, so the
 * result follows registry order and not the unspecified order of lua_next.
 */
#include "KorvoScripting/EntityTemplate.h"

#include "ScriptArguments.h"

#include <fmt/format.h>
#include <lua.hpp>

#include <string_view>
#include <unordered_map>

namespace
{
// Puts the stack top back on every way out, a raised Lua error included.
struct FStackRestore
{
	// Remembers the height at construction, so an early return may leave keys and values on the
	// stack.
	explicit FStackRestore(lua_State* InL) : L(InL), Top(lua_gettop(InL)) {}
	~FStackRestore() { lua_settop(L, Top); }
	FStackRestore(const FStackRestore&) = delete;
	FStackRestore& operator=(const FStackRestore&) = delete;

	lua_State* L;
	int Top;
};

using FTemplateFailure = TResult<std::vector<FTemplateComponent>>;

// Call only on a string: lua_tolstring would convert a number in place, which confuses lua_next
// when it is a key. The view lasts only while Lua keeps the string, so callers copy it.
std::string_view ToStringView(lua_State* L, int Index)
{
	std::size_t Length = 0;
	const char* Bytes = lua_tolstring(L, Index, &Length);
	return std::string_view(Bytes, Length);
}
} // namespace

TResult<std::vector<FTemplateComponent>> ReadEntityTemplate(lua_State* L, int Index, const FTypeRegistry& Types)
{
	const FStackRestore Restore(L);
	// A relative index such as -1 would mean another slot after the first push.
	Index = lua_absindex(L, Index);
	if (!lua_istable(L, Index))
	{
		return FTemplateFailure::Failure("expected a table of components");
	}
	std::unordered_map<std::string, std::unordered_map<std::string, FFieldValue>> Read;
	lua_pushnil(L);
	while (lua_next(L, Index) != 0)
	{
		// Key at -2, value at -1; lua_tolstring is safe on the key because it is a string.
		if (lua_type(L, -2) != LUA_TSTRING)
		{
			return FTemplateFailure::Failure("component names must be strings");
		}
		const std::string ComponentName(ToStringView(L, -2));
		const FComponentInfo* Info = Types.Find(ComponentName);
		if (Info == nullptr)
		{
			return FTemplateFailure::Failure(fmt::format("Unknown component '{}'", ComponentName));
		}
		if (!lua_istable(L, -1))
		{
			return FTemplateFailure::Failure(fmt::format("'{}' must be a table of fields", ComponentName));
		}
		// Creates the entry even if the table has no fields, so {Name = {}} still yields that
		// component.
		auto& Fields = Read[ComponentName];
		const int FieldTable = lua_gettop(L);
		lua_pushnil(L);
		while (lua_next(L, FieldTable) != 0)
		{
			if (lua_type(L, -2) != LUA_TSTRING)
			{
				return FTemplateFailure::Failure(fmt::format("'{}' field names must be strings", ComponentName));
			}
			const std::string FieldName(ToStringView(L, -2));
			const FFieldInfo* Field = Info->FindField(FieldName);
			if (Field == nullptr)
			{
				return FTemplateFailure::Failure(
				    fmt::format("Component '{}' has no field '{}'", ComponentName, FieldName));
			}
			FFieldValue Value;
			const FStatus Converted = ReadFieldValue(L, -1, Field->Type, Value);
			if (!Converted)
			{
				return FTemplateFailure::Failure(fmt::format("{}.{}: {}", ComponentName, FieldName, Converted.Error));
			}
			if (!Field->Validate(Value))
			{
				return FTemplateFailure::Failure(
				    fmt::format("{}.{}: the value is not valid for this field", ComponentName, FieldName));
			}
			Fields[FieldName] = std::move(Value);
			// Pops the value and keeps the key, from which lua_next continues.
			lua_pop(L, 1);
		}
		lua_pop(L, 1);
	}

	std::vector<FTemplateComponent> Components;
	for (const std::unique_ptr<FComponentInfo>& Info : Types.GetAll())
	{
		const auto Entry = Read.find(Info->Name);
		if (Entry == Read.end())
		{
			continue;
		}
		FTemplateComponent& Component = Components.emplace_back();
		Component.Name = Info->Name;
		// Fields come out in declaration order, and those the table leaves out are not added.
		for (const FFieldInfo& Field : Info->Fields)
		{
			const auto Value = Entry->second.find(Field.Name);
			if (Value != Entry->second.end())
			{
				Component.Fields.emplace_back(Field.Name, Value->second);
			}
		}
	}
	return TResult<std::vector<FTemplateComponent>>::Success(std::move(Components));
}
