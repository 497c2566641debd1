/*
 * Fills the key table from GLFW's named constants; the position of each entry matters, and a test
 * pins the numbers.
 */
#include "KorvoPlatform/GameKeys.h"

#include <GLFW/glfw3.h>

const std::array<int, GameKeyboardKeyCount> GameKeyCodes = {
    GLFW_KEY_UP,    GLFW_KEY_DOWN,   GLFW_KEY_LEFT,  GLFW_KEY_RIGHT,      GLFW_KEY_W,
    GLFW_KEY_A,     GLFW_KEY_S,      GLFW_KEY_D,     GLFW_KEY_Q,          GLFW_KEY_E,
    GLFW_KEY_R,     GLFW_KEY_F,      GLFW_KEY_SPACE, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_LEFT_CONTROL,
    GLFW_KEY_ENTER, GLFW_KEY_ESCAPE,
};
