/*
 * Turns OpenAL error codes into owned strings, with one fixed text when the library returns none.
 */
#include "OpenAl.h"

std::string DescribeAlError(ALenum Error)
{
	const ALchar* Text = alGetString(Error);
	return Text != nullptr ? std::string(Text) : std::string("Unknown OpenAL error");
}

std::string DescribeAlcError(ALCdevice* Device, ALCenum Error)
{
	const ALCchar* Text = alcGetString(Device, Error);
	return Text != nullptr ? std::string(Text) : std::string("Unknown OpenAL error");
}
