/*
 * Builds small WAV and AIFF files as byte strings and measures the level of decoded samples.
 * MakeTone produces interleaved floats, MakeWavBytes wraps them in a header, and MakeToneWav joins
 * the two steps. WAV numbers are written low byte first through the append helpers, while the AIFF
 * builder has its own writer because that format stores the high byte first.
 */
#pragma once

// Sound files written in code for the audio tests, and the level measures they assert on.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <span>
#include <string>
#include <vector>

namespace AudioTest
{
// Shifting makes the byte order independent of the machine: 0x1234 is written as 34 12.
inline void AppendU16(std::string& Out, std::uint16_t Value)
{
	Out.push_back(static_cast<char>(Value & 0xFF));
	Out.push_back(static_cast<char>(Value >> 8));
}

inline void AppendU32(std::string& Out, std::uint32_t Value)
{
	AppendU16(Out, static_cast<std::uint16_t>(Value & 0xFFFF));
	AppendU16(Out, static_cast<std::uint16_t>(Value >> 16));
}

// A RIFF WAVE file of interleaved samples: 16-bit PCM, or 32-bit float when bFloat is set.
inline std::string MakeWavBytes(std::span<const float> Samples, std::uint16_t Channels, std::uint32_t Rate,
                                bool bFloat = false)
{
	const std::uint16_t BytesPerSample = bFloat ? 4 : 2;
	// Samples counts the values of all channels together, not frames: six floats take 6 * 4 = 24
	// bytes.
	const std::uint32_t DataSize = static_cast<std::uint32_t>(Samples.size()) * BytesPerSample;
	std::string Out = "RIFF";
	// The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 8 + 16 for the fmt chunk and 8
	// for the data header make 36.
	AppendU32(Out, 36 + DataSize);
	Out += "WAVEfmt ";
	AppendU32(Out, 16);
	// Format tag 3 is IEEE float and 1 is integer PCM.
	AppendU16(Out, bFloat ? 3 : 1);
	AppendU16(Out, Channels);
	AppendU32(Out, Rate);
	// Bytes per second, then bytes per frame: stereo float at 8000 Hz gives 64000 and 8.
	AppendU32(Out, Rate * Channels * BytesPerSample);
	AppendU16(Out, static_cast<std::uint16_t>(Channels * BytesPerSample));
	AppendU16(Out, static_cast<std::uint16_t>(BytesPerSample * 8));
	Out += "data";
	AppendU32(Out, DataSize);
	for (const float Sample : Samples)
	{
		if (bFloat)
		{
			std::uint32_t Bits = 0;
			// Copies the bits unchanged, so NaN and infinity reach the file as they are.
			std::memcpy(&Bits, &Sample, sizeof(Bits));
			AppendU32(Out, Bits);
		}
		else
		{
			// Clamping first keeps 1.5 from wrapping round to a negative sample; it is written as
			// 32767. The lowest value written is -32767.
			const float Clamped = std::fmax(-1.0f, std::fmin(1.0f, Sample));
			AppendU16(Out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(Clamped * 32767.0f))));
		}
	}
	return Out;
}

// A valid two-frame AIFF file: a format the decoding library reads but the engine refuses.
inline std::string MakeAiffBytes()
{
	const auto AppendBigU32 = [](std::string& Out, std::uint32_t Value)
	{
		for (int Shift = 24; Shift >= 0; Shift -= 8)
		{
			Out.push_back(static_cast<char>((Value >> Shift) & 0xFF));
		}
	};
	std::string Common;
	// The length is passed because the text holds zero bytes, at which a plain C string would end.
	Common += std::string("\0\x01", 2);                      // one channel
	AppendBigU32(Common, 2);                                 // frames
	Common += std::string("\0\x10", 2);                      // 16 bits
	Common += std::string("\x40\x0b\xfa\0\0\0\0\0\0\0", 10); // 8000 Hz as an 80-bit float
	std::string Sound;
	AppendBigU32(Sound, 0);
	AppendBigU32(Sound, 0);
	Sound += std::string("\x10\0\x20\0", 4);
	std::string Body = "AIFFCOMM";
	AppendBigU32(Body, static_cast<std::uint32_t>(Common.size()));
	Body += Common + "SSND";
	AppendBigU32(Body, static_cast<std::uint32_t>(Sound.size()));
	Body += Sound;
	std::string Out = "FORM";
	// Counts all that follows this field: 4 for AIFF, 8 + 18 for COMM and 8 + 12 for SSND, 50 in
	// all.
	AppendBigU32(Out, static_cast<std::uint32_t>(Body.size()));
	return Out + Body;
}

// A sine tone, the same on every channel.
inline std::vector<float> MakeTone(double Seconds, std::uint32_t Rate, std::uint16_t Channels, double Frequency,
                                   double Amplitude)
{
	// Rounding keeps a product just below a whole number from losing a frame.
	const std::size_t Frames = static_cast<std::size_t>(std::lround(Seconds * Rate));
	std::vector<float> Samples;
	Samples.reserve(Frames * Channels);
	for (std::size_t Frame = 0; Frame < Frames; ++Frame)
	{
		const double Value =
		    Amplitude * std::sin(2.0 * std::numbers::pi * Frequency * static_cast<double>(Frame) / Rate);
		for (std::uint16_t Channel = 0; Channel < Channels; ++Channel)
		{
			Samples.push_back(static_cast<float>(Value));
		}
	}
	return Samples;
}

inline std::string MakeToneWav(double Seconds, std::uint32_t Rate = 48000, std::uint16_t Channels = 1,
                               double Frequency = 1000.0, double Amplitude = 0.5)
{
	return MakeWavBytes(MakeTone(Seconds, Rate, Channels, Frequency, Amplitude), Channels, Rate);
}

// Root mean square of one channel of interleaved stereo frames.
inline double MeasureRms(std::span<const float> Stereo, std::size_t Channel)
{
	double Sum = 0.0;
	std::size_t Count = 0;
	// The step is fixed at two channels, so on mono data this measures every second sample.
	for (std::size_t Index = Channel; Index < Stereo.size(); Index += 2)
	{
		Sum += static_cast<double>(Stereo[Index]) * static_cast<double>(Stereo[Index]);
		++Count;
	}
	// No samples give 0 instead of a division by zero.
	return Count > 0 ? std::sqrt(Sum / static_cast<double>(Count)) : 0.0;
}

inline std::filesystem::path GetFixtureFolder()
{
	return std::filesystem::path(KORVO_SOURCE_DIR) / "Engine/Source/KorvoAudio/Tests/Fixtures";
}
} // namespace AudioTest
