korvo_add_fuzzer(FuzzGltfLoader SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/GltfLoader.cpp LIBS KorvoAssets
	SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/Corpus/FuzzGltfLoader
	${CMAKE_SOURCE_DIR}/../shared/testdata/gltf/AnimatedTriangle
	${CMAKE_SOURCE_DIR}/../shared/testdata/gltf/Box
	${CMAKE_SOURCE_DIR}/../shared/testdata/gltf/BoxTextured
	${CMAKE_SOURCE_DIR}/../shared/testdata/gltf/BoxVertexColors
	${CMAKE_SOURCE_DIR}/../shared/testdata/gltf/Cameras
	${CMAKE_SOURCE_DIR}/../shared/testdata/gltf/MeshPrimitiveModes
	${CMAKE_SOURCE_DIR}/../shared/testdata/gltf/MultipleScenes
	${CMAKE_SOURCE_DIR}/../shared/testdata/gltf/RiggedSimple
	${CMAKE_SOURCE_DIR}/../shared/testdata/gltf/SimpleMeshes
	${CMAKE_SOURCE_DIR}/../shared/testdata/gltf/SimpleSkin
	${CMAKE_SOURCE_DIR}/../shared/testdata/gltf/TextureCoordinateTest
	${CMAKE_SOURCE_DIR}/../shared/testdata/gltf/Triangle
	${CMAKE_SOURCE_DIR}/../shared/testdata/gltf/TriangleWithoutIndices)
