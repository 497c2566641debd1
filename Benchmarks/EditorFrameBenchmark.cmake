if(TARGET KorvoEditorMainWindow)
	korvo_add_benchmark(EditorFrameBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/EditorFrameBenchmark.cpp
		LIBS KorvoEditorMainWindow KorvoTestSupport)
	target_compile_definitions(EditorFrameBenchmark PRIVATE KORVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
