if(TARGET KorvoEditorExport)
	korvo_add_benchmark(GameExportBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/GameExportBenchmark.cpp
		LIBS KorvoEditorExport)
endif()
