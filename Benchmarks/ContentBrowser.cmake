if(TARGET KorvoEditorContent)
	korvo_add_benchmark(ContentBrowserBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ContentBrowserBenchmark.cpp
		LIBS KorvoEditorContent)
endif()
