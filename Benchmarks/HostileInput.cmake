korvo_add_benchmark(HostileInputBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/HostileInputBenchmark.cpp
	LIBS KorvoCore KorvoAssets KorvoPhysics KorvoUI KorvoGame)
