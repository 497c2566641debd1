# Warnings for our own code only; third-party headers come in as SYSTEM includes.
# A program compiled several files to a unit (the test programs) checks only locals that shadow
# locals: there one file's names at namespace scope are in view of the next file's functions.
add_library(KorvoWarnings INTERFACE)
target_compile_options(KorvoWarnings INTERFACE
	-Wall -Wextra -Wpedantic
	$<IF:$<AND:$<CXX_COMPILER_ID:GNU>,$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>>,-Wshadow=local,-Wshadow>
	-Wnon-virtual-dtor -Woverloaded-virtual
	-Wimplicit-fallthrough -Wmissing-declarations -Wdouble-promotion -Wformat=2)
if(KORVO_WERROR)
	target_compile_options(KorvoWarnings INTERFACE -Werror)
endif()
# GCC 12 at -O3 (the Release configuration) reports -Wrestrict, -Warray-bounds,
# -Wstringop-overread and -Wmaybe-uninitialized inside libstdc++'s inlined string and vector
# code where nothing of the kind can happen. The -O2 builds keep all four, so real cases are
# still caught there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
	target_compile_options(KorvoWarnings INTERFACE
		$<$<CONFIG:Release>:-Wno-restrict -Wno-array-bounds -Wno-stringop-overread -Wno-maybe-uninitialized>)
endif()
