#include "KorvoAssets/ImageDecoding.h"

#include "JpegHuffmanCheck.h"
#include "PngChunkCheck.h"

#include <fmt/format.h>
#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
// stb takes the length as a signed 32-bit int.
constexpr std::uint64_t MaxEncodedBytes = 2147483647;

std::string GetDecoderReason()
{
	const char* Reason = stbi_failure_reason();
	return Reason != nullptr ? std::string(Reason) : std::string("unknown reason");
}

// What the HDR decoder reads through. Past the end of the file stb would read zeros
// forever, and a zero run length in its run-length decoder never advances: a file cut short
// inside a scanline would hang. So past the end the reader hands out filler and remembers
// that the file was truncated. The filler is 0x02: as run counts it always advances, and as
// the start of the next scanline it announces 514 texels, which ends decoding at once for
// any other width instead of grinding through the rest of a large image.
struct FHdrMemoryReader
{
	const std::uint8_t* Data = nullptr;
	std::uint64_t Size = 0;
	std::uint64_t Position = 0;
	bool bTruncated = false;
};

constexpr std::uint8_t HdrFillerByte = 0x02;

int ReadHdrBytes(void* User, char* Buffer, int Count)
{
	FHdrMemoryReader& Reader = *static_cast<FHdrMemoryReader*>(User);
	if (Count <= 0)
	{
		return 0;
	}
	const std::uint64_t Wanted = static_cast<std::uint64_t>(Count);
	const std::uint64_t Available = std::min(Reader.Size - Reader.Position, Wanted);
	if (Available == 0)
	{
		Reader.bTruncated = true;
		std::memset(Buffer, HdrFillerByte, Wanted);
		return Count;
	}
	std::memcpy(Buffer, Reader.Data + Reader.Position, Available);
	Reader.Position += Available;
	return static_cast<int>(Available);
}

// stb also skips backwards (a negative count) to give back bytes it only peeked at.
void SkipHdrBytes(void* User, int Count)
{
	FHdrMemoryReader& Reader = *static_cast<FHdrMemoryReader*>(User);
	const std::int64_t Target = static_cast<std::int64_t>(Reader.Position) + Count;
	Reader.Position = static_cast<std::uint64_t>(std::clamp<std::int64_t>(Target, 0, std::int64_t(Reader.Size)));
}

int IsHdrReaderAtEnd(void* User)
{
	const FHdrMemoryReader& Reader = *static_cast<const FHdrMemoryReader*>(User);
	return Reader.Position >= Reader.Size ? 1 : 0;
}

const std::array<float, 256>& GetSrgbToLinearTable()
{
	// A function-local static is built once even when several threads ask at the same time.
	static const std::array<float, 256> Table = []
	{
		std::array<float, 256> Values{};
		for (std::size_t Index = 0; Index < Values.size(); ++Index)
		{
			const float C = static_cast<float>(Index) / 255.0f;
			Values[Index] = C <= 0.04045f ? C / 12.92f : std::pow((C + 0.055f) / 1.055f, 2.4f);
		}
		return Values;
	}();
	return Table;
}

std::uint8_t RoundToByte(float Value)
{
	return static_cast<std::uint8_t>(std::clamp<long>(std::lround(Value), 0, 255));
}

std::uint8_t LinearToSrgbByte(float Linear)
{
	const float X = std::clamp(Linear, 0.0f, 1.0f);
	const float Encoded = X <= 0.0031308f ? X * 12.92f : 1.055f * std::pow(X, 0.41666666f) - 0.055f;
	return RoundToByte(std::clamp(Encoded, 0.0f, 1.0f) * 255.0f);
}

FImageMip MakeNextMip(const FImageMip& Source, bool bSrgb)
{
	const std::array<float, 256>& ToLinear = GetSrgbToLinearTable();
	FImageMip Next;
	Next.Width = std::max(Source.Width / 2, 1u);
	Next.Height = std::max(Source.Height / 2, 1u);
	Next.Pixels.resize(std::size_t(Next.Width) * Next.Height * 4);
	for (std::uint32_t Y = 0; Y < Next.Height; ++Y)
	{
		const std::uint32_t Y0 = std::min(2 * Y, Source.Height - 1);
		const std::uint32_t Y1 = std::min(2 * Y + 1, Source.Height - 1);
		for (std::uint32_t X = 0; X < Next.Width; ++X)
		{
			const std::uint32_t X0 = std::min(2 * X, Source.Width - 1);
			const std::uint32_t X1 = std::min(2 * X + 1, Source.Width - 1);
			const std::array<std::size_t, 4> Texels = {
			    (std::size_t(Y0) * Source.Width + X0) * 4, (std::size_t(Y0) * Source.Width + X1) * 4,
			    (std::size_t(Y1) * Source.Width + X0) * 4, (std::size_t(Y1) * Source.Width + X1) * 4};
			std::uint8_t* Out = &Next.Pixels[(std::size_t(Y) * Next.Width + X) * 4];
			for (std::size_t Channel = 0; Channel < 4; ++Channel)
			{
				const bool bLinearLight = bSrgb && Channel < 3;
				float Sum = 0.0f;
				for (const std::size_t Texel : Texels)
				{
					const std::uint8_t Value = Source.Pixels[Texel + Channel];
					Sum += bLinearLight ? ToLinear[Value] : static_cast<float>(Value);
				}
				const float Average = Sum * 0.25f;
				Out[Channel] = bLinearLight ? LinearToSrgbByte(Average) : RoundToByte(Average);
			}
		}
	}
	return Next;
}
} // namespace

TResult<FDecodedImage> DecodeImage(std::span<const std::uint8_t> Bytes, const FImageLimits& Limits)
{
	if (Bytes.empty())
	{
		return TResult<FDecodedImage>::Failure("The image file is empty");
	}
	if (Bytes.size() > MaxEncodedBytes)
	{
		return TResult<FDecodedImage>::Failure("The image file is too large");
	}
	const int Length = static_cast<int>(Bytes.size());
	if (stbi_is_hdr_from_memory(Bytes.data(), Length) != 0)
	{
		return TResult<FDecodedImage>::Failure("This is an HDR image; only PNG and JPEG can be used as a texture");
	}
	int Width = 0;
	int Height = 0;
	int Channels = 0;
	if (!HasSafeJpegHuffmanTables(Bytes) ||
	    stbi_info_from_memory(Bytes.data(), Length, &Width, &Height, &Channels) == 0 || Width <= 0 || Height <= 0)
	{
		return TResult<FDecodedImage>::Failure("Not a PNG or JPEG image, or the file is damaged");
	}
	const std::uint32_t W = static_cast<std::uint32_t>(Width);
	const std::uint32_t H = static_cast<std::uint32_t>(Height);
	if (W > Limits.MaxSide || H > Limits.MaxSide)
	{
		return TResult<FDecodedImage>::Failure(
		    fmt::format("The image is {}x{}; the largest allowed side is {}", W, H, Limits.MaxSide));
	}
	const std::uint64_t PixelBytes = std::uint64_t(W) * H * 4;
	if (PixelBytes > Limits.MaxBytes)
	{
		return TResult<FDecodedImage>::Failure(fmt::format("The image is {}x{}, which needs {} bytes; the limit is {}",
		                                                   W, H, PixelBytes, Limits.MaxBytes));
	}
	// The decoder's own reason for data that ends early, given before it reserves the
	// declared size.
	if (!HasPngDataWithinFile(Bytes))
	{
		return TResult<FDecodedImage>::Failure("Cannot decode the image: outofdata");
	}

	int DecodedWidth = 0;
	int DecodedHeight = 0;
	stbi_uc* Decoded = stbi_load_from_memory(Bytes.data(), Length, &DecodedWidth, &DecodedHeight, &Channels, 4);
	if (Decoded == nullptr)
	{
		return TResult<FDecodedImage>::Failure(fmt::format("Cannot decode the image: {}", GetDecoderReason()));
	}
	// The header read above and the decoder agree on valid files; a file that disagrees with
	// itself is damaged, and copying by the header's size could read past the buffer.
	if (DecodedWidth != Width || DecodedHeight != Height)
	{
		stbi_image_free(Decoded);
		return TResult<FDecodedImage>::Failure("Not a PNG or JPEG image, or the file is damaged");
	}
	FDecodedImage Image;
	Image.Width = W;
	Image.Height = H;
	Image.Pixels.assign(Decoded, Decoded + PixelBytes);
	stbi_image_free(Decoded);
	return TResult<FDecodedImage>::Success(std::move(Image));
}

TResult<FHdrImage> DecodeHdrImage(std::span<const std::uint8_t> Bytes, const FHdrLimits& Limits)
{
	if (Bytes.empty())
	{
		return TResult<FHdrImage>::Failure("The image file is empty");
	}
	if (Bytes.size() > MaxEncodedBytes)
	{
		return TResult<FHdrImage>::Failure("The image file is too large");
	}
	const int Length = static_cast<int>(Bytes.size());
	if (stbi_is_hdr_from_memory(Bytes.data(), Length) == 0)
	{
		return TResult<FHdrImage>::Failure("Not a Radiance .hdr image");
	}
	int Width = 0;
	int Height = 0;
	int Channels = 0;
	if (!HasSafeJpegHuffmanTables(Bytes) ||
	    stbi_info_from_memory(Bytes.data(), Length, &Width, &Height, &Channels) == 0 || Width <= 0 || Height <= 0)
	{
		return TResult<FHdrImage>::Failure("The .hdr header is damaged");
	}
	if (static_cast<std::uint32_t>(Width) > Limits.MaxWidth || static_cast<std::uint32_t>(Height) > Limits.MaxHeight)
	{
		return TResult<FHdrImage>::Failure(fmt::format("The image is {}x{}; the largest allowed size is {}x{}", Width,
		                                               Height, Limits.MaxWidth, Limits.MaxHeight));
	}

	FHdrMemoryReader Reader;
	Reader.Data = Bytes.data();
	Reader.Size = Bytes.size();
	const stbi_io_callbacks Callbacks = {&ReadHdrBytes, &SkipHdrBytes, &IsHdrReaderAtEnd};
	int DecodedWidth = 0;
	int DecodedHeight = 0;
	float* Decoded = stbi_loadf_from_callbacks(&Callbacks, &Reader, &DecodedWidth, &DecodedHeight, &Channels, 3);
	// Once the filler was read, any decoder complaint is about the filler, not the file.
	if (Reader.bTruncated)
	{
		stbi_image_free(Decoded);
		return TResult<FHdrImage>::Failure("The .hdr file is truncated");
	}
	if (Decoded == nullptr)
	{
		return TResult<FHdrImage>::Failure(fmt::format("Cannot decode the image: {}", GetDecoderReason()));
	}
	if (DecodedWidth != Width || DecodedHeight != Height)
	{
		stbi_image_free(Decoded);
		return TResult<FHdrImage>::Failure("The .hdr header is damaged");
	}
	FHdrImage Image;
	Image.Width = Width;
	Image.Height = Height;
	Image.Texels.assign(Decoded, Decoded + std::size_t(Width) * std::size_t(Height) * 3);
	stbi_image_free(Decoded);
	return TResult<FHdrImage>::Success(std::move(Image));
}

std::vector<FImageMip> GenerateMipChain(const FDecodedImage& Image, bool bSrgb)
{
	std::vector<FImageMip> Chain;
	if (Image.Width == 0 || Image.Height == 0 ||
	    Image.Pixels.size() != std::uint64_t(Image.Width) * std::uint64_t(Image.Height) * 4)
	{
		return Chain;
	}
	Chain.reserve(GetMipCount(Image.Width, Image.Height));
	Chain.push_back(FImageMip{Image.Width, Image.Height, Image.Pixels});
	while (Chain.back().Width > 1 || Chain.back().Height > 1)
	{
		Chain.push_back(MakeNextMip(Chain.back(), bSrgb));
	}
	return Chain;
}

std::uint32_t GetMipCount(std::uint32_t Width, std::uint32_t Height)
{
	std::uint32_t Side = std::max(Width, Height);
	std::uint32_t Count = 1;
	while (Side > 1)
	{
		Side /= 2;
		++Count;
	}
	return Count;
}
