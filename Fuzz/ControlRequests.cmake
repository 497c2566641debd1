# The editor is not part of fuzz builds, so the control protocol's dispatcher source is built here.
korvo_add_fuzzer(FuzzControlRequests
	SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ControlRequests.cpp
	       ${CMAKE_SOURCE_DIR}/Editor/Source/KorvoEditorUi/Private/Control/ApiDispatcher.cpp
	LIBS KorvoCore)
target_include_directories(FuzzControlRequests PRIVATE ${CMAKE_SOURCE_DIR}/Editor/Source/KorvoEditorUi/Public)
