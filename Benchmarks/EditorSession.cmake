if(TARGET KorvoEditorSession)
	korvo_add_benchmark(EditorSessionBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/EditorSessionBenchmark.cpp
		LIBS KorvoEditorSession)
	korvo_add_benchmark(SceneTextMeasureBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SceneTextMeasureBenchmark.cpp
		LIBS KorvoEditorSession KorvoTestSupport)
endif()
