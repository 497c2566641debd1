if(TARGET KorvoEditorShell)
	korvo_add_benchmark(ImguiRendererBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ImguiRendererBenchmark.cpp
		LIBS KorvoEditorShell)
endif()
