// Runs arbitrary text through the script engine as a module, as console text and through a
// frame update, with the engine's bindings installed. Any crash, sanitizer report or Lua
// panic is a finding; script errors are expected and ignored.

#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Log.h"
#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoScripting/ScriptEngine.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	static const bool bQuiet = []
	{
		FLog::SetSink([](ELogVerbosity, std::string_view, std::string_view) {});
		return true;
	}();
	(void)bQuiet;

	const std::string_view Source(reinterpret_cast<const char*>(Data), Size);
	FRegistry Registry;
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	RegisterScriptComponents(Types);
	FScriptEngine Engine(Registry, Types, FLuaLimits{4u << 20, 200'000});

	if (Engine.AddScript("Fuzz", Source))
	{
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FScriptComponent>(Entity, FScriptComponent{"Fuzz"});
		Engine.QueueAnimationEvents({FAnimationEvent{Entity, "Fuzz"}});
		Engine.Update(0.016f);
		Engine.Update(0.016f);
	}
	(void)Engine.Execute(Source);
	return 0;
}
