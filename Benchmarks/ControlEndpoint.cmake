if(TARGET KorvoEditorControl)
	korvo_add_benchmark(ControlEndpointBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ControlEndpointBenchmark.cpp
		LIBS KorvoEditorControl)
endif()
