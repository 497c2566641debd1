if(TARGET KorvoEditorWorldTools)
	korvo_add_benchmark(FoliageBrushBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/FoliageBrushBenchmark.cpp
		LIBS KorvoEditorWorldTools)
endif()
