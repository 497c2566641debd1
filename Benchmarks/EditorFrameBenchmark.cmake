if(TARGET KorvoEditorMainWindow)
	korvo_add_benchmark(EditorFrameBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/EditorFrameBenchmark.cpp
		LIBS KorvoEditorMainWindow)
endif()
