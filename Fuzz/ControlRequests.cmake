# The editor is not part of fuzz builds, so the control protocol's dispatcher sources are built here.
set(korvo_control_sources "${CMAKE_SOURCE_DIR}/Editor/Source/KorvoEditorUi/Private/Control")
korvo_add_fuzzer(FuzzControlRequests
	SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ControlRequests.cpp
	       ${korvo_control_sources}/ApiDispatcher.cpp
	       ${korvo_control_sources}/ApiRequestId.cpp
	       ${korvo_control_sources}/ApiConnectionRule.cpp
	LIBS KorvoCore)
target_include_directories(FuzzControlRequests PRIVATE ${CMAKE_SOURCE_DIR}/Editor/Source/KorvoEditorUi/Public
	${CMAKE_SOURCE_DIR}/Editor/Source/KorvoEditorUi/Private)
