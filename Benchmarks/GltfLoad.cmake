korvo_add_benchmark(GltfLoadBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/GltfLoadBenchmark.cpp LIBS KorvoAssets KorvoTestSupport)
target_compile_definitions(GltfLoadBenchmark PRIVATE KORVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
