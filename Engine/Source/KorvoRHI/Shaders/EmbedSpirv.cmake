# cmake -DINPUT=<file.spv> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -P EmbedSpirv.cmake
# SPIR-V is a stream of little-endian 32-bit words; they are written out as hexadecimal words.
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" hex_length)
math(EXPR remainder "${hex_length} % 8")
if(hex_length EQUAL 0 OR NOT remainder EQUAL 0)
	message(FATAL_ERROR "Shader binary '${INPUT}' is not a whole number of 32-bit words.")
endif()
string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1u,\n" words "${bytes}")
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; do not edit.\n#include <cstddef>\n#include <cstdint>\n\n"
	"extern const std::uint32_t ${SYMBOL}[];\nextern const std::size_t ${SYMBOL}Words;\n\n"
	"const std::uint32_t ${SYMBOL}[] = {\n${words}};\nconst std::size_t ${SYMBOL}Words = sizeof(${SYMBOL}) / sizeof(${SYMBOL}[0]);\n")
