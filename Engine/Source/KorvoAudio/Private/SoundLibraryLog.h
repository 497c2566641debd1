#pragma once

// Keeps the sound libraries' own chatter out of the log while a device is opened. Without a
// sound card, ALSA prints a screenful of configuration errors to standard error before
// OpenAL gives up, which buries the one line that matters ("no sound device"). While a hold
// lives, ALSA's messages are collected; they are dropped when the open failed (there is no
// device, and the engine says so) and logged as warnings when it succeeded. OpenAL Soft's own
// log is turned off unless the user asked for a level with ALSOFT_LOGLEVEL. One hold at a
// time, on the thread that opens the device.

#include <string>
#include <vector>

class FSoundLibraryLogHold
{
public:
	FSoundLibraryLogHold();
	~FSoundLibraryLogHold();
	FSoundLibraryLogHold(const FSoundLibraryLogHold&) = delete;
	FSoundLibraryLogHold& operator=(const FSoundLibraryLogHold&) = delete;

	// Called once the open is decided; the messages go to the log only when a device opened.
	void Finish(bool bDeviceOpened);

private:
	void* Alsa = nullptr; // the ALSA library, when it is present
	std::vector<std::string> Messages;
	bool bFinished = false;
};
