#pragma once

// The engine version, shown in both programs' start-up lines and returned by "ping".

#include <string>

struct FKorvoVersion
{
	int Major = 0;
	int Minor = 0;
	int Patch = 0;

	static FKorvoVersion Current() { return FKorvoVersion{0, 1, 0}; }

	// "Major.Minor.Patch" in plain decimal.
	std::string ToString() const;
};
