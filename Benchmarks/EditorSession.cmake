if(TARGET KorvoEditorSession)
	korvo_add_benchmark(EditorSessionBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/EditorSessionBenchmark.cpp
		LIBS KorvoEditorSession)
endif()
