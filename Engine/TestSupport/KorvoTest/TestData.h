/*
 * Turns the folder lookup of GetTestDataFolder into a guard a test states up front: one path below
 * that folder is probed, and the test ends as skipped when nothing is there.
 */
#pragma once

// Tests that need the shared third-party test files skip with a clear message where the
// folder is absent.

#include "KorvoTest/TestDataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

// GTEST_SKIP returns from the function it stands in, so use this in the test body itself; inside a
// helper it would leave only the helper.
#define KORVO_REQUIRE_TESTDATA(Relative)                                                                               \
	do                                                                                                                 \
	{                                                                                                                  \
		if (!std::filesystem::exists(GetTestDataFolder() / (Relative)))                                                \
		{                                                                                                              \
			GTEST_SKIP() << "Shared test data '" << (GetTestDataFolder() / (Relative)).string()                        \
			             << "' is not present (KORVO_TESTDATA_DIR names its folder).";                                 \
		}                                                                                                              \
	} while (false)
