korvo_add_benchmark(GltfLoadBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/GltfLoadBenchmark.cpp LIBS KorvoAssets)
target_compile_definitions(GltfLoadBenchmark PRIVATE KORVO_TESTDATA_DIR="${CMAKE_SOURCE_DIR}/../shared/testdata")
