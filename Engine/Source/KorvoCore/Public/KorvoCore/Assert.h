#pragma once

// Fatal checks of programming errors (registry misuse, double registration, states that
// cannot happen). A failed check goes to the installed handler, or is logged as
// "Check failed: <condition> (<file>:<line>) <message>" in category "Assert"; then the
// process aborts. Checks stay on in optimised builds.

#include <fmt/format.h>

#include <functional>
#include <string>

struct FAssertFailure
{
	const char* Condition = "";
	const char* File = "";
	int Line = 0;
	std::string Message;
};

using FAssertHandler = std::function<void(const FAssertFailure&)>;

class FAssert
{
public:
	static void SetHandler(FAssertHandler Handler);

	// Never returns normally; an exception thrown by the handler passes out of the check site.
	[[noreturn]] static void Fail(const FAssertFailure& Failure);
};

namespace KorvoCheckDetail
{
inline std::string FormatCheckMessage()
{
	return std::string();
}

template <typename... TArgs> std::string FormatCheckMessage(fmt::format_string<TArgs...> Format, TArgs&&... Args)
{
	return fmt::format(Format, std::forward<TArgs>(Args)...);
}
} // namespace KorvoCheckDetail

// CORE_CHECK(Condition) or CORE_CHECK(Condition, "format {}", Args...). The message is
// formatted only when the check fails.
#define CORE_CHECK(Condition, ...)                                                                                     \
	do                                                                                                                 \
	{                                                                                                                  \
		if (!(Condition)) [[unlikely]]                                                                                 \
		{                                                                                                              \
			::FAssert::Fail(::FAssertFailure{#Condition, __FILE__, __LINE__,                                           \
			                                 ::KorvoCheckDetail::FormatCheckMessage(__VA_ARGS__)});                    \
		}                                                                                                              \
	} while (false)
