/*
 * Holds the script API table to the engine it describes, in both directions. Functions from the
 * engine's interface must have a row, and rows that name a value are evaluated in a real script
 * engine to see that the value exists with the right type. Further tests pin the table's size, its
 * first and last rows, and the exactness of look-up.
 */
#include "KorvoEditorUi/Script/ScriptApi.h"

#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoScripting/ScriptEngine.h"
#include "KorvoScripting/ScriptInterface.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace
{
TEST(ScriptApiTests, TheTableHoldsEachKindInItsCountsFromAndToQuatRotate)
{
	const std::span<const FScriptApiEntry> Api = GetScriptApi();
	// The counts by kind below add up to this: 19 + 8 + 17 + 147 + 8 + 6 + 2 = 207. A new row
	// changes both the total and the count of its kind.
	ASSERT_EQ(Api.size(), 207u);
	EXPECT_EQ(Api.front().Name, "and");
	EXPECT_EQ(Api.back().Name, "Quat:rotate");

	std::map<EScriptApiKind, int> Counts;
	std::set<std::string_view> Names;
	for (const FScriptApiEntry& Entry : Api)
	{
		++Counts[Entry.Kind];
		// insert reports false for a name already seen. Names must be unique because look-up
		// returns a single row.
		EXPECT_TRUE(Names.insert(Entry.Name).second) << "a second row named " << Entry.Name;
		EXPECT_FALSE(Entry.Doc.empty()) << Entry.Name << " has help text";
	}
	EXPECT_EQ(Counts[EScriptApiKind::Keyword], 19);
	EXPECT_EQ(Counts[EScriptApiKind::Constant], 8);
	EXPECT_EQ(Counts[EScriptApiKind::Module], 17);
	EXPECT_EQ(Counts[EScriptApiKind::Function], 147);
	EXPECT_EQ(Counts[EScriptApiKind::Method], 8);
	EXPECT_EQ(Counts[EScriptApiKind::Callback], 6);
	EXPECT_EQ(Counts[EScriptApiKind::Variable], 2);
}

TEST(ScriptApiTests, LookUpIsExactAndCaseSensitive)
{
	struct FCase
	{
		const char* Name;
		bool bFound;
		EScriptApiKind Kind;
		const char* Signature;
	};
	// The misses are near ones: wrong case, a cut-off name, a name with one character too many,
	// and a method without its type.
	const FCase Cases[] = {
	    {"", false, {}, ""},
	    {"Korvo.log", false, {}, ""},
	    {"korvo.ui.sh", false, {}, ""},
	    {"korvo.ui.show2", false, {}, ""},
	    {"dot", false, {}, ""},
	    {"korvo.ui", true, EScriptApiKind::Module, ""},
	    {"korvo.ui.show", true, EScriptApiKind::Function, "korvo.ui.show(screen)"},
	    {"self.entity", true, EScriptApiKind::Variable, "self.entity"},
	    {"Vec3:dot", true, EScriptApiKind::Method, "v:dot(other) -> number"},
	    {"nil", true, EScriptApiKind::Constant, ""},
	    {"false", true, EScriptApiKind::Constant, ""},
	    {"math.pi", true, EScriptApiKind::Constant, "math.pi"},
	    {"OnUpdate", true, EScriptApiKind::Callback, "function Script:OnUpdate(dt)"},
	    {"while", true, EScriptApiKind::Keyword, ""},
	};
	for (const FCase& Case : Cases)
	{
		const FScriptApiEntry* Row = FindScriptApi(Case.Name);
		ASSERT_EQ(Row != nullptr, Case.bFound) << "'" << Case.Name << "'";
		if (Row != nullptr)
		{
			EXPECT_EQ(Row->Name, Case.Name);
			EXPECT_EQ(Row->Kind, Case.Kind) << Case.Name;
			EXPECT_EQ(Row->Signature, Case.Signature) << Case.Name;
		}
	}
	for (const FScriptApiEntry& Entry : GetScriptApi())
	{
		// Compares addresses, so look-up must return the table's own row and not an equal one
		// elsewhere.
		EXPECT_EQ(FindScriptApi(Entry.Name), &Entry) << "every row is found by its own name: " << Entry.Name;
	}
}

TEST(ScriptApiTests, EveryFunctionOfTheEngineInterfaceHasItsRow)
{
	for (const FScriptFunctionInfo& Function : GetScriptFunctions())
	{
		std::string Name;
		// A null table means a plain global, an empty one a function directly in korvo, and any
		// other a module below it: table "ui" with name "show" becomes "korvo.ui.show".
		if (Function.Table == nullptr)
		{
			Name = Function.Name;
		}
		else if (std::string_view(Function.Table).empty())
		{
			Name = std::string("korvo.") + Function.Name;
		}
		else
		{
			Name = std::string("korvo.") + Function.Table + "." + Function.Name;
		}
		const FScriptApiEntry* Row = FindScriptApi(Name);
		ASSERT_NE(Row, nullptr) << Name << " is callable from scripts but has no row";
		EXPECT_EQ(Row->Kind, EScriptApiKind::Function) << Name;
		// A function inside a module also needs a row for the module itself.
		if (Function.Table != nullptr && *Function.Table != '\0')
		{
			const FScriptApiEntry* Module = FindScriptApi(std::string("korvo.") + Function.Table);
			ASSERT_NE(Module, nullptr) << "korvo." << Function.Table;
			EXPECT_EQ(Module->Kind, EScriptApiKind::Module);
		}
	}
}

// Each row must name something a game script really finds: run in the engine's own state.
TEST(ScriptApiTests, EveryRowNamesSomethingThatExistsInARealScriptEngine)
{
	// The registries come first because the engine is constructed from them, and being declared
	// earlier they are destroyed after it.
	FRegistry Registry;
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	RegisterScriptComponents(Types);
	FScriptEngine Engine(Registry, Types, FLuaLimits{});

	// Methods are reached through a value of their type. A method on a type not listed here makes
	// at() throw and fails the test, so a new type needs an entry.
	const std::map<std::string_view, std::string> MethodReceivers = {{"Vec3", "korvo.vec3(1, 2, 3)"},
	                                                                 {"Quat", "korvo.quat_identity()"}};
	for (const FScriptApiEntry& Entry : GetScriptApi())
	{
		std::string Expression;
		switch (Entry.Kind)
		{
		case EScriptApiKind::Keyword:
		case EScriptApiKind::Callback:
		case EScriptApiKind::Variable:
			continue; // syntax, script-defined functions and the instance exist only inside a script
		case EScriptApiKind::Constant:
			// Their types are "nil" and "boolean", which the expected types below do not cover.
			if (Entry.Name == "nil" || Entry.Name == "true" || Entry.Name == "false")
			{
				continue;
			}
			Expression = std::string(Entry.Name);
			break;
		case EScriptApiKind::Method:
		{
			const std::size_t Colon = Entry.Name.find(':');
			// "Vec3:dot" becomes "(korvo.vec3(1, 2, 3)).dot". Lua accepts a colon only in a call,
			// so a dot is used to get the function itself.
			Expression = "(" + MethodReceivers.at(Entry.Name.substr(0, Colon)) + ")." +
			             std::string(Entry.Name.substr(Colon + 1));
			break;
		}
		default:
			Expression = std::string(Entry.Name);
			break;
		}
		// A missing last name yields the type "nil" and fails the comparison below, while a
		// missing table on the way is an error in Lua and fails the assertion.
		const TResult<std::string> Type = Engine.Execute("return type(" + Expression + ")");
		ASSERT_TRUE(Type.bOk) << Entry.Name << ": " << Type.Error;
		const char* Expected = Entry.Kind == EScriptApiKind::Module ? "table"
		                       : Entry.Kind == EScriptApiKind::Constant
		                           ? (Entry.Name == "utf8.charpattern" ? "string" : "number")
		                           : "function";
		EXPECT_EQ(Type.Value, Expected) << Entry.Name;
	}
}
} // namespace
