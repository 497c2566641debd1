#pragma once

// The OpenAL headers with the OpenAL Soft extension prototypes (loopback rendering, device
// pause, thread-local contexts, stereo angles), which this module calls directly.

#ifndef AL_ALEXT_PROTOTYPES
#define AL_ALEXT_PROTOTYPES
#endif
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <string>

// OpenAL's own text for an error code, for messages that quote the library.
std::string DescribeAlError(ALenum Error);
std::string DescribeAlcError(ALCdevice* Device, ALCenum Error);
