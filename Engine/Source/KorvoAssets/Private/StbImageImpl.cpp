// The one translation unit that compiles stb_image. Only the PNG, JPEG and Radiance HDR
// decoders are built, so any other container (GIF, BMP, PSD, ...) is refused as unknown.
// Nothing here ever asks stb to flip images: rows stay top to bottom.

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_HDR
#include <stb_image.h>
