if(TARGET KorvoEditorMainWindow)
	korvo_add_benchmark(ProjectStartBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ProjectStartBenchmark.cpp
		LIBS KorvoEditorMainWindow KorvoTestSupport)
endif()
