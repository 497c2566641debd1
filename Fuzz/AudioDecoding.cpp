// Feeds arbitrary bytes to the sound decoder from memory, then plays the same bytes as a file
// through a headless engine, whole and streamed, so fuzzed headers reach the OpenAL buffers too.

#include "KorvoAudio/AudioEngine.h"
#include "KorvoAudio/SoundDecoder.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace
{
// A header may promise hours of sound; a few chunks reach every decoding path.
constexpr int LongestReadChunks = 64;

struct FFuzzContent
{
	std::filesystem::path Folder =
	    std::filesystem::temp_directory_path() / ("korvo-fuzz-audio-" + std::to_string(static_cast<long>(getpid())));
	std::unique_ptr<FAudioEngine> Engine;

	FFuzzContent()
	{
		std::filesystem::create_directories(Folder);
		FAudioInit Init;
		Init.bHeadless = true;
		Init.ContentDirectory = Folder;
		std::string Error;
		Engine = FAudioEngine::Create(Init, Error);
	}
	~FFuzzContent()
	{
		Engine.reset();
		std::error_code Ignored;
		std::filesystem::remove_all(Folder, Ignored);
	}
};

void ReadSome(FSoundDecoder& Decoder, std::int32_t Channels)
{
	std::vector<float> Samples(2 * 4096);
	for (int Chunk = 0; Chunk < LongestReadChunks && Decoder.Read(Samples, Channels) > 0; ++Chunk)
	{
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
	const auto Bytes = std::as_bytes(std::span(Data, Size));
	if (TResult<std::unique_ptr<FSoundDecoder>> Decoder = FSoundDecoder::OpenMemory(Bytes))
	{
		ReadSome(*Decoder.Value, 1);
		if (Decoder.Value->Rewind())
		{
			ReadSome(*Decoder.Value, 2);
		}
	}

	static FFuzzContent Content;
	if (Content.Engine == nullptr)
	{
		return 0;
	}
	{
		std::ofstream File(Content.Folder / "Input.wav", std::ios::binary | std::ios::trunc);
		File.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
	}
	std::vector<float> Mixed(2 * FAudioEngine::HeadlessBlockFrames);
	for (const bool bStream : {false, true})
	{
		FPlayParams Params;
		Params.bStream = bStream;
		Params.bLoop = bStream;
		Params.bSpatial = !bStream;
		if (Content.Engine->Play("Input.wav", Params))
		{
			Content.Engine->ReadFrames(Mixed);
		}
	}
	Content.Engine->StopAll();
	return 0;
}
