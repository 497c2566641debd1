if(TARGET KorvoEditorContent)
	korvo_add_benchmark(RelocationRecordBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/RelocationRecordBenchmark.cpp
		LIBS KorvoEditorContent)
endif()
