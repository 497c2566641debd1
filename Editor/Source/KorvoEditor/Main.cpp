// KorvoEditor: the editor, the project browser, the exporter and the project-settings window
// in one program; the command line chooses which one runs.

#include "KorvoEditorUi/MainWindow/EditorProgram.h"

#include <string>
#include <vector>

#include <sys/resource.h>

namespace
{
// A write keeps its temporary file open while it stands (the writer's lock lives on it), and a
// rename prepares every file whose references it rewrites before it replaces any: a soft limit of
// 1024 open files would refuse the rename of a folder that many files name.
void RaiseOpenFileLimit()
{
	rlimit Limit = {};
	if (::getrlimit(RLIMIT_NOFILE, &Limit) == 0 && Limit.rlim_cur < Limit.rlim_max)
	{
		Limit.rlim_cur = Limit.rlim_max;
		::setrlimit(RLIMIT_NOFILE, &Limit);
	}
}
} // namespace

int main(int ArgumentCount, char** Arguments)
{
	RaiseOpenFileLimit();
	const std::vector<std::string> Texts(Arguments + 1, Arguments + ArgumentCount);
	return RunEditorProgram(Texts);
}
