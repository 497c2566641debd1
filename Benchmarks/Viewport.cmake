if(TARGET KorvoEditorViewport)
	korvo_add_benchmark(ViewportBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ViewportBenchmark.cpp
		LIBS KorvoEditorViewport)
endif()
