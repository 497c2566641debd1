/*
 * Loads Lua scripts as named modules, runs console text and keeps one script instance per entity.
 * AddScript runs a chunk in its own environment and stores a registry reference to a metatable in
 * Modules; CreateInstance gives an entity's table that metatable and stores its own reference in
 * Instances. References are plain ints with 0 for none, so an entry must be unreferenced before it
 * is erased, or Lua keeps the table alive. Work on the Lua stack runs inside RunHostStep, where
 * script failures come back through a captured status, apart from the status of the step itself.
 */
#include "KorvoScripting/ScriptEngine.h"

#include "ScriptEnvironment.h"

#include "KorvoCore/Assert.h"
#include "KorvoCore/FileRead.h"
#include "KorvoScripting/ScriptBindings.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoScripting/ScriptPrelude.h"

#include <fmt/format.h>
#include <lua.hpp>

#include <algorithm>

namespace
{
// Runs as a Lua function under a protected call, because luaL_tolstring may call a script's
// __tostring, which can raise an error.
int ConvertToText(lua_State* L)
{
	luaL_tolstring(L, 1, nullptr);
	return 1;
}

void Unreference(lua_State* L, int& Ref)
{
	// luaL_unref ignores negative references only, so 0 has to be held back here. Resetting Ref
	// makes a second call harmless.
	if (Ref != 0)
	{
		luaL_unref(L, LUA_REGISTRYINDEX, Ref);
		Ref = 0;
	}
}

// Lua hands out positive references only, so 0 stays free to mean none.
int TakeReference(lua_State* L)
{
	const int Ref = luaL_ref(L, LUA_REGISTRYINDEX);
	// A nil on top of the stack would give LUA_REFNIL, which is negative and stops here.
	CORE_CHECK(Ref > 0, "A Lua registry reference must be positive (got {})", Ref);
	return Ref;
}
} // namespace

FScriptEngine::FScriptEngine(FRegistry& InRegistry, const FTypeRegistry& InTypes, const FLuaLimits& Limits)
    : Registry(InRegistry), Types(InTypes), Commands(InRegistry, InTypes), Lua(FLuaState::Create(Limits))
{
	CORE_CHECK(Lua != nullptr, "Could not create the Lua state");
	// Set before the bindings and the prelude, so the engine pointer is there for whatever they
	// run. The state holds this address, so the engine must not move.
	Lua->SetUserData(this);
	const FStatus Installed = Lua->CallNative(InstallKorvoBindings);
	CORE_CHECK(Installed.bOk, "Could not install the korvo API: {}", Installed.Error);
	// Must follow the bindings: the prelude reads the global korvo table and wraps functions
	// already in it.
	const FStatus Prelude = Lua->DoString(GetKorvoPrelude(), "=korvo-prelude");
	CORE_CHECK(Prelude.bOk, "The korvo prelude failed: {}", Prelude.Error);
	const FStatus Console = Lua->RunHostStep(
	    [this](lua_State* L)
	    {
		    PushEnvironment(L);
		    // Kept for the engine's whole life, so names assigned by one Execute call are still
		    // there in the next.
		    ConsoleEnvironment = TakeReference(L);
	    });
	CORE_CHECK(Console.bOk, "Could not create the console environment: {}", Console.Error);
}

FScriptEngine::~FScriptEngine()
{
	// Finalizers run while the state closes and may call back into the engine, so every
	// other member must still be alive then.
	Lua.reset();
}

FStatus FScriptEngine::AddScript(const std::string& Name, std::string_view Source)
{
	if (Name.empty())
	{
		return FStatus::Failure("A script needs a name");
	}
	// The leading @ makes Lua treat the rest as a file name, so an error in script Door reads like
	// "Door.lua:12: ...".
	const std::string ChunkName = "@" + Name + ".lua";
	FStatus Outcome;
	const FStatus Step = Lua->RunHostStep(
	    [&](lua_State* L)
	    {
		    const FStatus Loaded = Lua->Load(Source, ChunkName.c_str());
		    if (!Loaded)
		    {
			    Outcome = FStatus::Failure(fmt::format("Script '{}': {}", Name, Loaded.Error));
			    return;
		    }
		    PushEnvironment(L);
		    // Upvalue 1 of a loaded chunk is _ENV. Replacing it sends the chunk's global
		    // assignments to its own table, so two scripts can use the same global name without a
		    // clash.
		    lua_setupvalue(L, -2, 1);
		    const FStatus Ran = Lua->CallFromHostStep(0, 1);
		    if (!Ran)
		    {
			    Outcome = FStatus::Failure(fmt::format("Script '{}': {}", Name, Ran.Error));
			    return;
		    }
		    if (!lua_istable(L, -1))
		    {
			    Outcome = FStatus::Failure(
			        fmt::format("Script '{}' must end with 'return <table>' (got {})", Name, luaL_typename(L, -1)));
			    return;
		    }
		    // ClassRef refers to this small metatable, not to the module table itself. Its __index
		    // points at the module, so instances find the module's functions without copying them.
		    lua_createtable(L, 0, 1);
		    lua_pushvalue(L, -2);
		    lua_setfield(L, -2, "__index");
		    const int ClassRef = TakeReference(L);
		    // Existing instances still use the old metatable, so they go before the new one is
		    // stored. This is reached only after the chunk has loaded, run and returned a table; a
		    // broken edit therefore leaves the earlier module and its instances in place.
		    ReleaseInstancesIn(L, Name);
		    const auto Found = Modules.find(Name);
		    if (Found != Modules.end())
		    {
			    Unreference(L, Found->second.ClassRef);
			    Found->second.ClassRef = ClassRef;
		    }
		    else
		    {
			    Modules.emplace(Name, FModule{ClassRef});
		    }
	    });
	if (!Step)
	{
		return FStatus::Failure(fmt::format("Script '{}': {}", Name, Step.Error));
	}
	return Outcome;
}

FStatus FScriptEngine::AddScriptFromFile(const std::filesystem::path& Path)
{
	const FFileReadResult Read = ReadFileWithinLimit(Path, MaxScriptFileBytes);
	// Told apart from other read failures so that the message can state the limit.
	if (Read.FailedStep == EFileReadStep::TooLarge)
	{
		return FStatus::Failure(fmt::format("Script '{}' is larger than {} bytes", Path.string(), MaxScriptFileBytes));
	}
	if (!Read)
	{
		return FStatus::Failure("Cannot read the script: " + DescribeFileReadFailure(Read.FailedStep, Path, 0));
	}
	// The file name without its extension becomes the module name: Door.lua is registered as Door.
	return AddScript(Path.stem().string(), Read.Bytes);
}

// Looks at the folder itself and not at its subfolders. A listing error returns before any script
// is loaded.
TResult<std::uint32_t> FScriptEngine::LoadScriptsFromDirectory(const std::filesystem::path& Folder)
{
	std::vector<std::filesystem::path> Paths;
	std::error_code Error;
	for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
	{
		// Kept apart from Error, so an entry whose type cannot be read is skipped and the listing
		// goes on.
		std::error_code TypeError;
		const bool bRegular = It->is_regular_file(TypeError) && !TypeError;
		if (bRegular && It->path().extension() == ".lua")
		{
			Paths.push_back(It->path());
		}
	}
	if (Error)
	{
		return TResult<std::uint32_t>::Failure(
		    fmt::format("Cannot read the scripts folder '{}': {}", Folder.string(), Error.message()));
	}
	// Directory order is unspecified; sorting gives the same load order and the same order of
	// messages on each run.
	std::sort(Paths.begin(), Paths.end());

	std::uint32_t Added = 0;
	std::string Failures;
	for (const std::filesystem::path& Path : Paths)
	{
		const FStatus Status = AddScriptFromFile(Path);
		if (Status)
		{
			++Added;
			continue;
		}
		if (!Failures.empty())
		{
			Failures += '\n';
		}
		Failures += Status.Error;
	}
	// Scripts that loaded stay loaded even when the result is a failure. With three files and one
	// broken, two modules are in place and the caller gets one message but no count.
	if (!Failures.empty())
	{
		return TResult<std::uint32_t>::Failure(std::move(Failures));
	}
	return TResult<std::uint32_t>::Success(Added);
}

bool FScriptEngine::HasScript(std::string_view Name) const
{
	return Modules.find(Name) != Modules.end();
}

TResult<std::string> FScriptEngine::Execute(std::string_view Source)
{
	FStatus Outcome;
	std::string Text;
	const FStatus Step = Lua->RunHostStep(
	    [&](lua_State* L)
	    {
		    Outcome = Lua->Load(Source, "=execute");
		    if (!Outcome)
		    {
			    return;
		    }
		    lua_rawgeti(L, LUA_REGISTRYINDEX, ConsoleEnvironment);
		    lua_setupvalue(L, -2, 1);
		    // Asks for exactly one result, which Lua fills with nil when the chunk returns
		    // nothing. So "return 1 + 2" gives "3" and "x = 1" gives "nil".
		    Outcome = Lua->CallFromHostStep(0, 1);
		    if (!Outcome)
		    {
			    return;
		    }
		    lua_pushcfunction(L, ConvertToText);
		    // Moves the function below the value, the order a Lua call expects.
		    lua_insert(L, -2);
		    Outcome = Lua->CallFromHostStep(1, 1);
		    if (!Outcome)
		    {
			    return;
		    }
		    std::size_t Length = 0;
		    const char* Converted = lua_tolstring(L, -1, &Length);
		    // Copied while the string is still on the stack, which keeps Lua from collecting it.
		    // Using the length preserves embedded zero bytes.
		    Text.assign(Converted, Length);
	    });
	// A step that broke off can leave Outcome at success, so its own status is checked first.
	if (!Step)
	{
		return TResult<std::string>::Failure(Step.Error);
	}
	if (!Outcome)
	{
		return TResult<std::string>::Failure(Outcome.Error);
	}
	return TResult<std::string>::Success(std::move(Text));
}

std::uint64_t FScriptEngine::GetMemoryUsed() const
{
	return Lua->GetMemoryUsed();
}

// Empty both when the entity has no instance and when its instance is not disabled.
std::string FScriptEngine::GetScriptError(FEntity Entity) const
{
	const auto Found = Instances.find(EntityToHandle(Entity));
	if (Found == Instances.end() || !Found->second.bDisabled)
	{
		return std::string();
	}
	return Found->second.ErrorText;
}

// Frees the Lua table but leaves the entry in Instances, with its other fields unchanged.
void FScriptEngine::ReleaseInstance(FInstance& Instance)
{
	if (Instance.InstanceRef == 0)
	{
		return;
	}
	const FStatus Step = Lua->RunHostStep([&Instance](lua_State* L) { Unreference(L, Instance.InstanceRef); });
	CORE_CHECK(Step.bOk, "Could not release a script instance: {}", Step.Error);
}

// For callers already inside a host step, as AddScript is; ReleaseInstancesOf opens one itself.
// Name must not view the ScriptName of an instance, because that string is destroyed with the
// erased entry.
void FScriptEngine::ReleaseInstancesIn(lua_State* L, std::string_view Name)
{
	for (auto It = Instances.begin(); It != Instances.end();)
	{
		if (It->second.ScriptName == Name)
		{
			Unreference(L, It->second.InstanceRef);
			It = Instances.erase(It);
		}
		else
		{
			++It;
		}
	}
}

void FScriptEngine::ReleaseInstancesOf(std::string_view Name)
{
	const FStatus Step = Lua->RunHostStep([&](lua_State* L) { ReleaseInstancesIn(L, Name); });
	CORE_CHECK(Step.bOk, "Could not release the instances of script '{}': {}", Name, Step.Error);
}

void FScriptEngine::ReleaseDeadInstances()
{
	const FStatus Step = Lua->RunHostStep(
	    [this](lua_State* L)
	    {
		    for (auto It = Instances.begin(); It != Instances.end();)
		    {
			    // Tests for the component, so an instance also goes when its entity lives on
			    // without a script.
			    if (Registry.Has<FScriptComponent>(EntityFromHandle(It->first)))
			    {
				    ++It;
				    continue;
			    }
			    Unreference(L, It->second.InstanceRef);
			    It = Instances.erase(It);
		    }
	    });
	CORE_CHECK(Step.bOk, "Could not release the instances of dead entities: {}", Step.Error);
}

// The pointer leads into Instances, so it must not be kept across a call that can erase the entry,
// such as reloading the script.
FScriptEngine::FInstance* FScriptEngine::FindInstance(FEntity Entity)
{
	const auto Found = Instances.find(EntityToHandle(Entity));
	return Found != Instances.end() ? &Found->second : nullptr;
}

// Any earlier reference in the entry must have been released, because InstanceRef is overwritten
// at the end.
void FScriptEngine::CreateInstance(lua_State* L, FEntity Entity, const std::string& ModuleName)
{
	// The entry is made before the module lookup, so an unknown script still has a place to record
	// its error.
	FInstance& Instance = Instances[EntityToHandle(Entity)];
	Instance.ScriptName = ModuleName;
	const auto Module = Modules.find(ModuleName);
	if (Module == Modules.end())
	{
		// Named with the rule: a script made or dropped anywhere else in Content is never loaded.
		Disable(Entity, Instance,
		        fmt::format("Unknown script '{}': scripts load only from Content/Scripts, which holds no {}.lua",
		                    ModuleName, ModuleName));
		return;
	}
	lua_createtable(L, 0, 2);
	lua_pushinteger(L, static_cast<lua_Integer>(EntityToHandle(Entity)));
	lua_setfield(L, -2, "entity");
	// All instances of a module share this metatable. Reading a missing field falls back to the
	// module table, while a write to self stays on the instance.
	lua_rawgeti(L, LUA_REGISTRYINDEX, Module->second.ClassRef);
	lua_setmetatable(L, -2);
	Instance.InstanceRef = TakeReference(L);
}
