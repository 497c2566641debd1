#include "SoundLibraryLog.h"

#include "KorvoCore/Log.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace
{
// ALSA's error hook, declared here because only its run-time library is installed.
using FAlsaErrorHandler = void (*)(const char* File, int Line, const char* Function, int Error, const char* Format,
                                   ...);
using FSetAlsaErrorHandler = int (*)(FAlsaErrorHandler Handler);

std::vector<std::string>* CollectedMessages = nullptr;

// ALSA passes printf formats; saying so lets the compiler check the forwarding below.
__attribute__((format(printf, 5, 6))) void CollectAlsaMessage(const char* File, int Line, const char* Function, int,
                                                              const char* Format, ...)
{
	if (CollectedMessages == nullptr || Format == nullptr)
	{
		return;
	}
	char Text[512];
	va_list Arguments;
	va_start(Arguments, Format);
	std::vsnprintf(Text, sizeof(Text), Format, Arguments);
	va_end(Arguments);
	char Entry[640];
	std::snprintf(Entry, sizeof(Entry), "ALSA %s:%d (%s): %s", File != nullptr ? File : "?", Line,
	              Function != nullptr ? Function : "?", Text);
	CollectedMessages->emplace_back(Entry);
}

FSetAlsaErrorHandler FindSetHandler(void* Alsa)
{
	return Alsa != nullptr ? reinterpret_cast<FSetAlsaErrorHandler>(dlsym(Alsa, "snd_lib_error_set_handler")) : nullptr;
}
} // namespace

FSoundLibraryLogHold::FSoundLibraryLogHold()
{
	// Read by OpenAL Soft on its first call; a level the user set is kept.
	setenv("ALSOFT_LOGLEVEL", "0", 0);
	// The same library OpenAL loads later, so the hook set here is the one it runs with.
	Alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
	if (const FSetAlsaErrorHandler SetHandler = FindSetHandler(Alsa); SetHandler != nullptr)
	{
		CollectedMessages = &Messages;
		SetHandler(&CollectAlsaMessage);
	}
}

FSoundLibraryLogHold::~FSoundLibraryLogHold()
{
	Finish(false);
	if (const FSetAlsaErrorHandler SetHandler = FindSetHandler(Alsa); SetHandler != nullptr)
	{
		SetHandler(nullptr);
	}
	CollectedMessages = nullptr;
	// The library stays loaded: OpenAL holds it too, and unloading it under a device is unsafe.
}

void FSoundLibraryLogHold::Finish(bool bDeviceOpened)
{
	if (bFinished)
	{
		return;
	}
	bFinished = true;
	if (bDeviceOpened)
	{
		for (const std::string& Message : Messages)
		{
			FLog::Write(ELogVerbosity::Warning, "Audio", Message);
		}
	}
	Messages.clear();
}
