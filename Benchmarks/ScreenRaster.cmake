if(TARGET KorvoEditorScreen)
	korvo_add_benchmark(ScreenRasterBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ScreenRasterBenchmark.cpp
		LIBS KorvoEditorScreen)
endif()
