korvo_add_benchmark(SceneViewsBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SceneViewsBenchmark.cpp LIBS KorvoRHI)
target_compile_definitions(SceneViewsBenchmark PRIVATE KORVO_SAMPLE_CONTENT="${CMAKE_SOURCE_DIR}/Content")
