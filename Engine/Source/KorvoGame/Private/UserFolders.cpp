/*
 * Works out the folders for a user's settings and projects from environment variables. The Make
 * functions apply the rules to the values they are given, while the Get functions read the
 * environment first, so the rule of any platform can be tried on any machine. An empty path means
 * that the variable it needs is unset or empty; callers must test for it before appending a name,
 * or the result would be a relative path.
 */
#include "KorvoGame/UserFolders.h"

#include <cstdlib>

namespace
{
std::string ReadEnvironment(const char* Name)
{
	const char* Value = std::getenv(Name);
	// getenv returns null for an unset variable, and a string must not be built from null.
	return Value ? std::string(Value) : std::string();
}
} // namespace

std::filesystem::path MakeUserSettingsDirectory(EUserPlatform Platform, const FUserSettingsEnvironment& Environment)
{
	switch (Platform)
	{
	case EUserPlatform::Windows:
		return Environment.AppData.empty() ? std::filesystem::path()
		                                   : std::filesystem::path(Environment.AppData) / "KORVO";
	case EUserPlatform::MacOS:
		return Environment.Home.empty()
		           ? std::filesystem::path()
		           : std::filesystem::path(Environment.Home) / "Library" / "Application Support" / "KORVO";
	case EUserPlatform::Linux:
		// XDG_CONFIG_HOME takes precedence: /x gives /x/korvo, and without it a HOME of /h gives
		// /h/.config/korvo.
		if (!Environment.XdgConfigHome.empty())
		{
			return std::filesystem::path(Environment.XdgConfigHome) / "korvo";
		}
		return Environment.Home.empty() ? std::filesystem::path()
		                                : std::filesystem::path(Environment.Home) / ".config" / "korvo";
	}
	return {};
}

std::filesystem::path GetUserSettingsDirectory()
{
	FUserSettingsEnvironment Environment;
	Environment.Home = ReadEnvironment("HOME");
	Environment.AppData = ReadEnvironment("APPDATA");
	Environment.XdgConfigHome = ReadEnvironment("XDG_CONFIG_HOME");
#if defined(__APPLE__)
	return MakeUserSettingsDirectory(EUserPlatform::MacOS, Environment);
#else
	return MakeUserSettingsDirectory(EUserPlatform::Linux, Environment);
#endif
}

std::filesystem::path MakeDefaultProjectsDirectory(const FUserSettingsEnvironment& Environment)
{
	return Environment.Home.empty() ? std::filesystem::path()
	                                : std::filesystem::path(Environment.Home) / "KorvoProjects";
}

std::filesystem::path GetDefaultProjectsDirectory()
{
	FUserSettingsEnvironment Environment;
	Environment.Home = GetUserHomeDirectory();
	return MakeDefaultProjectsDirectory(Environment);
}

std::string GetUserHomeDirectory()
{
	return ReadEnvironment("HOME");
}
