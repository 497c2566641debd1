#pragma once

// The shared third-party test files live beside the checkout, not in it; tests that need
// them skip with a clear message where the folder is absent.

#include <gtest/gtest.h>

#include <filesystem>

inline std::filesystem::path GetTestDataFolder()
{
	return std::filesystem::path(KORVO_TESTDATA_DIR);
}

#define KORVO_REQUIRE_TESTDATA(Relative)                                                                               \
	do                                                                                                                 \
	{                                                                                                                  \
		if (!std::filesystem::exists(GetTestDataFolder() / (Relative)))                                                \
		{                                                                                                              \
			GTEST_SKIP() << "Shared test data '" << (GetTestDataFolder() / (Relative)).string()                        \
			             << "' is not present beside this checkout.";                                                  \
		}                                                                                                              \
	} while (false)
