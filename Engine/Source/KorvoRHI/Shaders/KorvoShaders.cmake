# korvo_embed_shaders(<target> <shader files...>)
# Compiles each GLSL 4.50 stage (.vert, .frag, .comp) to SPIR-V 1.3 with glslc and turns it
# into a C++ source defining `const std::uint32_t <Name>Code[]` and `<Name>CodeWords`, where
# <Name> is the file name without extension. Includes (.glsl) are tracked through depfiles.
set(KORVO_SHADER_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedSpirv.cmake")

function(korvo_embed_shaders TARGET)
	set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${TARGET}Spirv")
	file(MAKE_DIRECTORY "${out_dir}")
	set(generated)
	foreach(shader IN LISTS ARGN)
		get_filename_component(name "${shader}" NAME_WE)
		get_filename_component(extension "${shader}" LAST_EXT)
		string(SUBSTRING "${extension}" 1 -1 stage)
		set(spirv "${out_dir}/${name}.spv")
		set(source "${out_dir}/${name}Spirv.cpp")
		add_custom_command(OUTPUT "${spirv}"
			COMMAND ${KORVO_GLSLC} --target-env=vulkan1.1 -fshader-stage=${stage} -Werror
				-MD -MF "${spirv}.d" -o "${spirv}" "${shader}"
			DEPENDS "${shader}"
			DEPFILE "${spirv}.d"
			COMMENT "Compiling shader ${name}"
			VERBATIM)
		add_custom_command(OUTPUT "${source}"
			COMMAND ${CMAKE_COMMAND} -DINPUT=${spirv} -DOUTPUT=${source} -DSYMBOL=${name}Code
				-P "${KORVO_SHADER_EMBED_SCRIPT}"
			DEPENDS "${spirv}" "${KORVO_SHADER_EMBED_SCRIPT}"
			COMMENT "Embedding shader ${name}"
			VERBATIM)
		list(APPEND generated "${source}")
	endforeach()
	korvo_add_generated_sources(${TARGET} ${generated})
endfunction()
