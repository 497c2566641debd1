korvo_add_benchmark(TexturedViewsBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/TexturedViewsBenchmark.cpp LIBS KorvoRHI)
target_compile_definitions(TexturedViewsBenchmark PRIVATE KORVO_SAMPLE_CONTENT="${CMAKE_SOURCE_DIR}/Content")
