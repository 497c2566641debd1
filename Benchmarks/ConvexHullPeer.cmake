# The hull builder beside qhull on the same clouds. Only this program links qhull.
find_package(Qhull CONFIG REQUIRED)
korvo_add_benchmark(ConvexHullPeerBenchmark SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ConvexHullPeerBenchmark.cpp
	LIBS KorvoPhysics Qhull::qhull_r)
