/*
 * Turns a texture readback into four-channel pixels and measures the colour distance between two
 * pixels.
 */
#include "TexturePixels.h"

#include <cmath>

std::vector<FRgba8> ReadTexturePixels(FGpuDevice& Device, FGpuTexture& Texture, FGpuTextureSlice Slice)
{
	TResult<std::vector<std::uint8_t>> Bytes = Device.ReadTexture(Texture, Slice);
	EXPECT_TRUE(Bytes.bOk) << Bytes.Error;
	// The count comes from the bytes returned, because the check above does not stop the function;
	// an empty result yields no pixels.
	std::vector<FRgba8> Pixels(Bytes.Value.size() / 4);
	for (std::size_t Index = 0; Index < Pixels.size(); ++Index)
	{
		for (std::size_t Channel = 0; Channel < 4; ++Channel)
		{
			Pixels[Index][Channel] = Bytes.Value[Index * 4 + Channel];
		}
	}
	return Pixels;
}

float GetRgbDistance(const FRgba8& A, const FRgba8& B)
{
	float Sum = 0.0f;
	for (int Channel = 0; Channel < 3; ++Channel)
	{
		const float Difference = float(A[Channel]) - float(B[Channel]);
		Sum += Difference * Difference;
	}
	return std::sqrt(Sum);
}
