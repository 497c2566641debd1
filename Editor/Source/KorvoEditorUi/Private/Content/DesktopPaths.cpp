#include "Content/DesktopPaths.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace ContentPaths
{
namespace
{
std::string_view TrimSpace(std::string_view Text)
{
	constexpr std::string_view Space = " \t\n\v\f\r";
	const std::size_t First = Text.find_first_not_of(Space);
	if (First == std::string_view::npos)
	{
		return {};
	}
	return Text.substr(First, Text.find_last_not_of(Space) - First + 1);
}
} // namespace

FStatus ShowInFileManager(const std::filesystem::path& Path)
{
	std::error_code Error;
	if (!std::filesystem::exists(Path, Error))
	{
		return FStatus::Failure("'" + Path.string() + "' does not exist.");
	}
	std::filesystem::path Folder = std::filesystem::absolute(Path, Error);
	if (Error)
	{
		return FStatus::Failure("Cannot find the folder of '" + Path.string() + "': " + Error.message());
	}
	if (!std::filesystem::is_directory(Folder, Error))
	{
		Folder = Folder.parent_path();
	}
	std::string Program = "xdg-open";
	std::string Argument = Folder.lexically_normal().string();
	char* Arguments[] = {Program.data(), Argument.data(), nullptr};
	pid_t Child = 0;
	const int Started = ::posix_spawnp(&Child, Program.c_str(), nullptr, nullptr, Arguments, environ);
	if (Started != 0)
	{
		return FStatus::Failure("Cannot start the file manager: " + std::string(std::strerror(Started)));
	}
	// Collect the child when it ends, without holding up the editor.
	std::thread(
	    [Child]
	    {
		    int Status = 0;
		    ::waitpid(Child, &Status, 0);
	    })
	    .detach();
	return FStatus::Success();
}

std::string ExpandTypedPath(std::string_view Text, std::string_view Home)
{
	std::string_view Path = TrimSpace(Text);
	if (Path.size() >= 2 && (Path.front() == '"' || Path.front() == '\'') && Path.back() == Path.front())
	{
		Path = TrimSpace(Path.substr(1, Path.size() - 2));
	}
	if (!Path.empty() && Path.front() == '~' && (Path.size() == 1 || Path[1] == '/' || Path[1] == '\\'))
	{
		return std::string(Home) + std::string(Path.substr(1));
	}
	return std::string(Path);
}
} // namespace ContentPaths
