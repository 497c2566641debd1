#include "KorvoScripting/ScriptPrelude.h"

const char* GetKorvoPrelude()
{
	return "";
}
