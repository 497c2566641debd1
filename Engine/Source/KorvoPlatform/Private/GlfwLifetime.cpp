#include "GlfwLifetime.h"

#include "KorvoCore/Assert.h"
#include "KorvoCore/Log.h"

#include <GLFW/glfw3.h>
#include <fmt/format.h>

#include <set>
#include <string>

namespace
{
// Both live for the whole process and are touched on the main thread only, as GLFW requires.
std::int32_t GGlfwRefCount = 0;
std::set<std::string> GReportedGlfwErrors;

// Beyond this many distinct errors the set stops growing and every error is logged.
constexpr std::size_t MaxRememberedGlfwErrors = 256;
} // namespace

void ReportGlfwError(int Code, const char* Description)
{
	const char* Text = Description != nullptr ? Description : "unknown";
	if (GReportedGlfwErrors.size() < MaxRememberedGlfwErrors &&
	    !GReportedGlfwErrors.insert(fmt::format("{}: {}", Code, Text)).second)
	{
		return;
	}
	FLog::Write(ELogVerbosity::Error, "GLFW", fmt::format("GLFW error {}: {}", Code, Text));
}

bool AcquireGlfw()
{
	if (GGlfwRefCount == 0)
	{
		glfwSetErrorCallback(&ReportGlfwError);
		if (glfwInit() != GLFW_TRUE)
		{
			return false;
		}
	}
	++GGlfwRefCount;
	return true;
}

void ReleaseGlfw()
{
	CORE_CHECK(GGlfwRefCount > 0);
	--GGlfwRefCount;
	if (GGlfwRefCount == 0)
	{
		glfwTerminate();
	}
}

std::int32_t GetGlfwUserCount()
{
	return GGlfwRefCount;
}
