#include "KorvoPlatform/GameKeys.h"

#include <gtest/gtest.h>

namespace
{
// The codes are GLFW's published key numbers; games and saved key choices depend on them.
TEST(GameKeys, AreTheGameKeysInInputOrder)
{
	const std::array<int, GameKeyboardKeyCount> Expected = {265, 264, 263, 262, 87,  65,  83,  68, 81,
	                                                        69,  82,  70,  32,  340, 341, 257, 256};
	EXPECT_EQ(GameKeyCodes, Expected);
}
} // namespace
