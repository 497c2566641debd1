# The editor is not part of fuzz builds, so the walk over a file's JSON text values is built here.
korvo_add_fuzzer(FuzzContentJsonValues
	SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ContentJsonValues.cpp
	       ${CMAKE_SOURCE_DIR}/Editor/Source/KorvoEditorUi/Private/Content/JsonTextValues.cpp
	LIBS KorvoCore
	SEEDS ${CMAKE_SOURCE_DIR}/Content/Scenes ${CMAKE_SOURCE_DIR}/Content/UI)
target_include_directories(FuzzContentJsonValues PRIVATE ${CMAKE_SOURCE_DIR}/Editor/Source/KorvoEditorUi/Private)
