# korvo_compile_in_units(<library>)
# A library's files compile eight to a unit: most of a file's compile is the headers it reads and
# the templates it instantiates, which a unit does once for all eight. So a file's helpers in an
# unnamed namespace need names of their own within its library, and GCC, which takes every file
# of a unit but the first for a header, must not count a type in an unnamed namespace as a
# header's.
#
# The fuzz build keeps one file a unit, so one tree still checks that no local hides a name a
# file holds at namespace scope.
function(korvo_compile_in_units TARGET)
	if(KORVO_FUZZ)
		return()
	endif()
	set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
	if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
		target_compile_options(${TARGET} PRIVATE -Wno-subobject-linkage)
	endif()
endfunction()

# korvo_compile_alone(<files>)
# A file whose includes depend on macros it sets first (a header library's implementation, GLFW's
# Vulkan declarations) compiles on its own, out of its library's units.
function(korvo_compile_alone)
	set_source_files_properties(${ARGN} DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# korvo_add_module(Name DEPS <public deps> PRIVATE_DEPS <private deps>)
# A module is Public/ (its include directory), Private/ (its sources) and Tests/
# (GoogleTest sources, one executable per module, run by CTest).
function(korvo_add_module NAME)
	cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
	file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/Private/*.cpp")
	add_library(${NAME} STATIC ${sources})
	target_include_directories(${NAME} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/Public"
		PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/Private")
	target_link_libraries(${NAME} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS} KorvoWarnings)
	korvo_compile_in_units(${NAME})
	if(KORVO_FUZZ)
		# The fuzz build makes its targets and what they link, no more.
		set_target_properties(${NAME} PROPERTIES EXCLUDE_FROM_ALL ON)
	endif()
	if(NOT KORVO_FUZZ AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/Tests")
		file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/Tests/*.cpp")
		if(test_sources)
			add_executable(${NAME}Tests ${test_sources})
			target_include_directories(${NAME}Tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/Private"
				"${CMAKE_CURRENT_SOURCE_DIR}/Tests")
			target_link_libraries(${NAME}Tests PRIVATE ${NAME} ${ARG_PRIVATE_DEPS} KorvoWarnings KorvoTestSupport GTest::gtest GTest::gmock GTest::gtest_main)
			target_compile_definitions(${NAME}Tests PRIVATE
				KORVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
			korvo_use_test_headers(${NAME}Tests KorvoEngineTestHeaders)
			# A parameterised case is named as its suite names it: a printed value in the name
			# (for some an address, new each run) keeps CTest from finding its time of an earlier run.
			gtest_discover_tests(${NAME}Tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
				WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" PROPERTIES LABELS ${NAME})
		endif()
	endif()
endfunction()

# korvo_add_fuzzer(Name SOURCE <files> LIBS <libs> SEEDS <folders>)
function(korvo_add_fuzzer NAME)
	cmake_parse_arguments(ARG "" "" "SOURCE;LIBS;SEEDS" ${ARGN})
	add_executable(${NAME} ${ARG_SOURCE})
	target_link_libraries(${NAME} PRIVATE ${ARG_LIBS})
	target_link_options(${NAME} PRIVATE -fsanitize=fuzzer)
	list(JOIN ARG_SEEDS "\n" seed_text)
	file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${NAME}.seeds" "${seed_text}\n")
endfunction()

# korvo_add_benchmark(Name SOURCE <file> LIBS <libs>)
function(korvo_add_benchmark NAME)
	cmake_parse_arguments(ARG "" "SOURCE" "LIBS" ${ARGN})
	add_executable(${NAME} ${ARG_SOURCE})
	target_link_libraries(${NAME} PRIVATE ${ARG_LIBS} KorvoWarnings benchmark::benchmark benchmark::benchmark_main)
endfunction()

# korvo_relax_third_party_checks(<sources>)
# stb's decoders rely on shifts and integer wrap-around that behave the same on every machine
# we build for. Under the sanitizers they keep the address and bounds checks and drop only
# those arithmetic ones, so fuzzing reports memory faults rather than the library's style.
function(korvo_relax_third_party_checks)
	if(KORVO_SANITIZE OR KORVO_FUZZ)
		set_source_files_properties(${ARGN} DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" PROPERTIES COMPILE_OPTIONS
			"-fno-sanitize=shift;-fno-sanitize=signed-integer-overflow;-fno-sanitize=nonnull-attribute")
	endif()
endfunction()
