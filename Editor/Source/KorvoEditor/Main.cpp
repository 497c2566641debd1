// KorvoEditor: the editor, the project browser, the exporter and the project-settings window
// in one program; the command line chooses which one runs.

#include "KorvoEditorUi/MainWindow/EditorProgram.h"

#include <string>
#include <vector>

int main(int ArgumentCount, char** Arguments)
{
	const std::vector<std::string> Texts(Arguments + 1, Arguments + ArgumentCount);
	return RunEditorProgram(Texts);
}
