if(TARGET KorvoEditorMainWindow)
	korvo_add_benchmark(ViewportMarkersBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ViewportMarkersBenchmark.cpp
		LIBS KorvoEditorMainWindow KorvoTestSupport)
endif()
