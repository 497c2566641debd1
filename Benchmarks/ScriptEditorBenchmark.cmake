if(TARGET KorvoEditorScript)
	korvo_add_benchmark(ScriptEditorBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ScriptEditorBenchmark.cpp
		LIBS KorvoEditorScript)
endif()
