#include "KorvoEditorUi/Shell/EditorTheme.h"

ImVec4 EditorAccentColor()
{
	return ImVec4(0.30f, 0.56f, 1.0f, 1.0f);
}
