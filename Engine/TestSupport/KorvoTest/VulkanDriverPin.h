#pragma once

// Keeps the software driver and the validation layer loaded for the rest of the test process. The
// loader unloads them with the last instance, and LeakSanitizer cannot name the frames of an
// unloaded library, so the suppressions of driver leaks would not match. Call before or after
// Vulkan starts; a library that is not installed is skipped.

#include <dlfcn.h>

inline void PinVulkanDriverLibraries()
{
	for (const char* Library : {"libvulkan_lvp.so", "libVkLayer_khronos_validation.so"})
	{
		dlopen(Library, RTLD_NOW | RTLD_NODELETE);
	}
}
