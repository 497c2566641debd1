if(TARGET KorvoEditorViewport AND TARGET KorvoEditorShell)
	korvo_add_benchmark(ViewportMarkersBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ViewportMarkersBenchmark.cpp
		LIBS KorvoEditorViewport KorvoEditorShell KorvoTestSupport)
endif()
