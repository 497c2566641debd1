// Checks arbitrary text whole and cut into as many parts as it allows. Both must agree on
// whether the text compiles and on the first error's line and message; a difference aborts.

#include "KorvoCore/Log.h"
#include "Script/ScriptSyntaxParts.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	static const bool bQuiet = []
	{
		FLog::SetSink([](ELogVerbosity, std::string_view, std::string_view) {});
		return true;
	}();
	(void)bQuiet;

	const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
	const std::optional<FScriptDiagnostic> Whole =
	    CheckScriptSyntaxInParts(Text, "Fuzz", std::numeric_limits<std::uint64_t>::max());
	const std::optional<FScriptDiagnostic> InParts = CheckScriptSyntaxInParts(Text, "Fuzz", 1);
	const bool bSame = Whole.has_value() == InParts.has_value() &&
	                   (!Whole.has_value() || (Whole->Line == InParts->Line && Whole->Message == InParts->Message));
	if (!bSame)
	{
		std::fprintf(stderr, "Whole: %d %s\nIn parts: %d %s\n", Whole ? Whole->Line : 0,
		             Whole ? Whole->Message.c_str() : "compiles", InParts ? InParts->Line : 0,
		             InParts ? InParts->Message.c_str() : "compiles");
		std::abort();
	}
	return 0;
}
