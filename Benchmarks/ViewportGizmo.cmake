if(TARGET KorvoEditorViewport)
	korvo_add_benchmark(ViewportGizmoBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ViewportGizmoBenchmark.cpp
		LIBS KorvoEditorViewport)
endif()
