#pragma once

// Permissions do not stop the superuser, and CI runs the tests as root. A test of what a
// refused permission does runs that part in a death-test child (EXPECT_EXIT) that calls
// BecomeOrdinaryUser first: started as root, the child hands the test's folder to the user
// "nobody" and becomes that user; otherwise nothing changes. The parent keeps root and can
// inspect and remove the folder afterwards.

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

inline constexpr uid_t OrdinaryUserId = 65534;
inline constexpr gid_t OrdinaryGroupId = 65534;

// Only for death-test children: any failure ends the process with exit code 3.
inline void BecomeOrdinaryUser(const std::filesystem::path& Folder)
{
	if (geteuid() != 0)
	{
		return;
	}
	const auto Hand = [](const std::filesystem::path& Path)
	{
		if (lchown(Path.c_str(), OrdinaryUserId, OrdinaryGroupId) != 0)
		{
			std::fprintf(stderr, "Cannot hand '%s' to the ordinary user\n", Path.c_str());
			std::_Exit(3);
		}
	};
	Hand(Folder);
	std::error_code Error;
	for (std::filesystem::recursive_directory_iterator Walk(Folder, Error), End; !Error && Walk != End;
	     Walk.increment(Error))
	{
		Hand(Walk->path());
	}
	if (Error || setgid(OrdinaryGroupId) != 0 || setuid(OrdinaryUserId) != 0)
	{
		std::fputs("Cannot become the ordinary user\n", stderr);
		std::_Exit(3);
	}
}
