# The editor is not part of fuzz builds, so the syntax check's sources are built here.
set(script_editor_root ${CMAKE_SOURCE_DIR}/Editor/Source/KorvoEditorUi)
korvo_add_fuzzer(FuzzScriptSyntaxCheck
	SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ScriptSyntaxCheck.cpp
	       ${script_editor_root}/Private/Script/ScriptDiagnostics.cpp
	       ${script_editor_root}/Private/Script/ScriptSyntaxParts.cpp
	LIBS KorvoScripting
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzLuaSandbox)
target_include_directories(FuzzScriptSyntaxCheck PRIVATE ${script_editor_root}/Public ${script_editor_root}/Private)
