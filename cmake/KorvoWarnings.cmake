# Warnings for our own code only; third-party headers come in as SYSTEM includes.
add_library(KorvoWarnings INTERFACE)
target_compile_options(KorvoWarnings INTERFACE
	-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
	-Wimplicit-fallthrough -Wmissing-declarations -Wdouble-promotion -Wformat=2)
if(KORVO_WERROR)
	target_compile_options(KorvoWarnings INTERFACE -Werror)
endif()
