#pragma once

// The Lua text every script engine runs once in the global environment, right after the
// script interface is installed.

const char* GetKorvoPrelude();
