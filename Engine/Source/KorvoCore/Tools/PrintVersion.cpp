/*
 * Prints the current version on one line and exits with 0.
 */
#include "KorvoCore/Version.h"

#include <cstdio>

int main()
{
	std::printf("Korvo %s\n", FKorvoVersion::Current().ToString().c_str());
	return 0;
}
