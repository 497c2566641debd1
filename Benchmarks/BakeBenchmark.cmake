if(TARGET KorvoEditorBake)
	korvo_add_benchmark(BakeBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/BakeBenchmark.cpp LIBS KorvoEditorBake)
endif()
