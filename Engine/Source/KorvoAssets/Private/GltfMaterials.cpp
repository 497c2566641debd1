/*
 * Fills the model's images, samplers, textures and materials from the document. The tables refer
 * to one another by index: a material names a texture, and a texture names an image and perhaps a
 * sampler. Each table therefore has to be complete before the next is read, and since an element
 * is either appended or fails the import, positions in the model match positions in the document.
 * ReadTextureRef is the shared path from a material to a texture, with -1 standing for no texture.
 */
#include "GltfImporter.h"

#include "KorvoAssets/Uri.h"
#include "KorvoCore/JsonObjectReader.h"
#include "KorvoCore/Log.h"

#include <fmt/format.h>

namespace KorvoGltf
{
// An image's bytes come from a buffer view, a data URI or another URI, and end up in storage the
// image owns. Needs the buffers and buffer views loaded first.
FStatus FImporter::LoadImages()
{
	const TResult<const FJson*> Array = GetArray("images");
	if (!Array || Array.Value == nullptr)
	{
		return Array.ToStatus();
	}
	for (std::size_t Index = 0; Index < Array.Value->size(); ++Index)
	{
		const FJson& Element = (*Array.Value)[Index];
		const std::string Path = fmt::format("images[{}]", Index);
		FImportedImage Image;
		Image.Name = ReadName(Element);
		if (const FJson* MimeType = Find(Element, "mimeType"))
		{
			if (!MimeType->is_string())
			{
				return FStatus::Failure(At(Path, "mimeType must be a string"));
			}
			Image.MimeType = MimeType->get<std::string>();
		}
		const FJson* Uri = Find(Element, "uri");
		const TResult<std::int32_t> View = ReadIndexMember(Element, "bufferView", BufferViews.size(), -1, Path);
		if (!View)
		{
			return View.ToStatus();
		}
		// Equal means both are present or both are absent, and either is an error. Past this point
		// a View.Value of -1 guarantees that Uri is not null, which the branches below rely on
		// when they dereference it.
		if ((Uri != nullptr) == (View.Value >= 0))
		{
			return FStatus::Failure(At(Path, "an image needs exactly one of uri and bufferView"));
		}
		if (View.Value >= 0)
		{
			// A buffer view is bare bytes with nothing to tell their format, so the document has
			// to say it.
			if (Image.MimeType.empty())
			{
				return FStatus::Failure(At(Path, "an image in a buffer view needs a mimeType"));
			}
			const FBufferView& BufferView = BufferViews[static_cast<std::size_t>(View.Value)];
			// The view's offset counts from the start of its own buffer, so the buffer is picked
			// first and then cut down to the view.
			const std::span<const std::uint8_t> Bytes = Buffers[static_cast<std::size_t>(BufferView.Buffer)].subspan(
			    BufferView.ByteOffset, BufferView.ByteLength);
			Image.Bytes.assign(Bytes.begin(), Bytes.end());
		}
		else if (!Uri->is_string())
		{
			return FStatus::Failure(At(Path, "uri must be a string"));
		}
		else if (IsDataUri(Uri->get_ref<const std::string&>()))
		{
			TResult<FDataUri> Data = ParseDataUri(Uri->get_ref<const std::string&>());
			if (!Data)
			{
				return FStatus::Failure(At(Path, Data.Error));
			}
			// A mimeType written on the image wins over the one inside the data URI.
			if (Image.MimeType.empty())
			{
				Image.MimeType = std::move(Data.Value.MimeType);
			}
			Image.Bytes = std::move(Data.Value.Data);
		}
		else
		{
			// MimeType may stay empty on this route, since nothing here derives it from the URI.
			TResult<std::vector<std::uint8_t>> Bytes = LoadUri(Uri->get<std::string>());
			if (!Bytes)
			{
				return FStatus::Failure(At(Path, Bytes.Error));
			}
			Image.Bytes = std::move(Bytes.Value);
		}
		// One check for all three sources, so later users of the model can count on at least one
		// byte.
		if (Image.Bytes.empty())
		{
			return FStatus::Failure(At(Path, "the image is empty"));
		}
		Model.Images.push_back(std::move(Image));
	}
	return FStatus::Success();
}

FStatus FImporter::LoadSamplersAndTextures()
{
	const TResult<const FJson*> Samplers = GetArray("samplers");
	if (!Samplers)
	{
		return Samplers.ToStatus();
	}
	// A document without samplers carries on to the textures, which may leave their sampler out.
	// That is why this null test does not return, unlike the one for textures.
	if (Samplers.Value != nullptr)
	{
		for (std::size_t Index = 0; Index < Samplers.Value->size(); ++Index)
		{
			const FJson& Element = (*Samplers.Value)[Index];
			const std::string Path = fmt::format("samplers[{}]", Index);
			FImportedSampler Sampler;
			// Pairs each key with the field it fills, so one loop does the checking. A key that is
			// absent leaves the sampler's initial value in place.
			const std::pair<const char*, std::uint32_t*> Members[] = {{"magFilter", &Sampler.MagFilter},
			                                                          {"minFilter", &Sampler.MinFilter},
			                                                          {"wrapS", &Sampler.WrapS},
			                                                          {"wrapT", &Sampler.WrapT}};
			for (const auto& [Key, Field] : Members)
			{
				if (const FJson* Value = Find(Element, Key))
				{
					const TResult<std::uint32_t> Code = ReadUInt(*Value, 100000, JoinJsonKeyPath(Path, Key));
					if (!Code)
					{
						return Code.ToStatus();
					}
					*Field = Code.Value;
				}
			}
			Model.Samplers.push_back(Sampler);
		}
	}
	const TResult<const FJson*> Textures = GetArray("textures");
	if (!Textures || Textures.Value == nullptr)
	{
		return Textures.ToStatus();
	}
	for (std::size_t Index = 0; Index < Textures.Value->size(); ++Index)
	{
		const FJson& Element = (*Textures.Value)[Index];
		const std::string Path = fmt::format("textures[{}]", Index);
		// Counted against the images already loaded, so an index one past the last image fails
		// here and not where the texture is used.
		const TResult<std::int32_t> Source = ReadIndexMember(Element, "source", Model.Images.size(), -1, Path);
		if (!Source)
		{
			return Source.ToStatus();
		}
		const TResult<std::int32_t> Sampler = ReadIndexMember(Element, "sampler", Model.Samplers.size(), -1, Path);
		if (!Sampler)
		{
			return Sampler.ToStatus();
		}
		// An absent source came back as -1. A missing sampler stays -1 in the texture, but a
		// missing image is refused.
		if (Source.Value < 0)
		{
			return FStatus::Failure(At(Path, "textures without an image source are not supported"));
		}
		Model.Textures.push_back(FImportedTexture{Source.Value, Sampler.Value});
	}
	return FStatus::Success();
}

// Gives the texture's index, or -1 when Object has no such member or when the texture is dropped
// for using another UV set. bDropOtherTexCoord chooses between dropping with a warning and failing
// the import. OutInfo may be null; otherwise it receives the texture's JSON object so that the
// caller can read further members from it.
TResult<std::int32_t> FImporter::ReadTextureRef(const FJson& Object, const char* Key, const std::string& Path,
                                                const FJson** OutInfo, bool bDropOtherTexCoord) const
{
	using FResult = TResult<std::int32_t>;
	const FJson* Info = Find(Object, Key);
	// Written before any check, and with null when the member is absent, so a caller that reuses
	// one pointer for several textures never sees the previous one.
	if (OutInfo != nullptr)
	{
		*OutInfo = Info;
	}
	if (Info == nullptr)
	{
		return FResult::Success(-1);
	}
	const std::string InfoPath = JoinJsonKeyPath(Path, Key);
	if (!Info->is_object())
	{
		return FResult::Failure(At(InfoPath, "expected an object"));
	}
	// Tested on its own because ReadIndexMember would turn a missing index into -1, which callers
	// take for "no texture".
	if (Find(*Info, "index") == nullptr)
	{
		return FResult::Failure(At(InfoPath, "index is missing"));
	}
	const FResult Index = ReadIndexMember(*Info, "index", Model.Textures.size(), -1, InfoPath);
	if (!Index)
	{
		return Index;
	}
	// Comes after the index check, so a texture with a bad index fails the import even if it would
	// have been dropped. An absent texCoord counts as set 0.
	if (const FJson* TexCoord = Find(*Info, "texCoord"))
	{
		const TResult<std::uint32_t> Set = ReadUInt(*TexCoord, 1000, InfoPath + ".texCoord");
		if (!Set)
		{
			return FResult::Failure(Set.Error);
		}
		if (Set.Value != 0)
		{
			if (!bDropOtherTexCoord)
			{
				return FResult::Failure(At(InfoPath, "only TEXCOORD_0 is supported"));
			}
			FLog::Write(ELogVerbosity::Warning, "Renderer",
			            fmt::format("{}: the texture uses TEXCOORD_{}, which is not supported; it is left out",
			                        InfoPath, Set.Value));
			return FResult::Success(-1);
		}
	}
	return Index;
}

// Absent members keep the defaults given here or in FImportedMaterial. Base colour,
// metallic-roughness and emissive textures must use TEXCOORD_0, while normal and occlusion
// textures that do not are left out with a warning.
FStatus FImporter::LoadMaterials()
{
	const TResult<const FJson*> Array = GetArray("materials");
	if (!Array || Array.Value == nullptr)
	{
		return Array.ToStatus();
	}
	for (std::size_t Index = 0; Index < Array.Value->size(); ++Index)
	{
		const FJson& Element = (*Array.Value)[Index];
		const std::string Path = fmt::format("materials[{}]", Index);
		if (!Element.is_object())
		{
			return FStatus::Failure(At(Path, "expected an object"));
		}
		FImportedMaterial Material;
		Material.Name = ReadName(Element);
		if (const FJson* Pbr = Find(Element, "pbrMetallicRoughness"))
		{
			const std::string PbrPath = Path + ".pbrMetallicRoughness";
			if (!Pbr->is_object())
			{
				return FStatus::Failure(At(PbrPath, "expected an object"));
			}
			// These stay in place when baseColorFactor is absent, giving opaque white that leaves
			// a texture's colours unchanged.
			float BaseColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
			if (FStatus Status = ReadFloatArrayMember(*Pbr, "baseColorFactor", 4, BaseColor, PbrPath); !Status)
			{
				return Status;
			}
			// The array reader checks length and finiteness but not range, so that is done here.
			for (const float Component : BaseColor)
			{
				if (Component < 0.0f || Component > 1.0f)
				{
					return FStatus::Failure(At(PbrPath + ".baseColorFactor", "values must be between 0 and 1"));
				}
			}
			Material.BaseColor = glm::vec4(BaseColor[0], BaseColor[1], BaseColor[2], BaseColor[3]);
			const TResult<float> Metallic = ReadFloatMember(*Pbr, "metallicFactor", 1.0f, 0.0f, 1.0f, PbrPath);
			if (!Metallic)
			{
				return Metallic.ToStatus();
			}
			const TResult<float> Roughness = ReadFloatMember(*Pbr, "roughnessFactor", 1.0f, 0.0f, 1.0f, PbrPath);
			if (!Roughness)
			{
				return Roughness.ToStatus();
			}
			Material.Metallic = Metallic.Value;
			Material.Roughness = Roughness.Value;
			const TResult<std::int32_t> BaseTexture = ReadTextureRef(*Pbr, "baseColorTexture", PbrPath, nullptr, false);
			if (!BaseTexture)
			{
				return BaseTexture.ToStatus();
			}
			const TResult<std::int32_t> MrTexture =
			    ReadTextureRef(*Pbr, "metallicRoughnessTexture", PbrPath, nullptr, false);
			if (!MrTexture)
			{
				return MrTexture.ToStatus();
			}
			Material.BaseColorTexture = BaseTexture.Value;
			Material.MetallicRoughnessTexture = MrTexture.Value;
		}
		// Shared by the normal and occlusion reads; each ReadTextureRef call overwrites it before
		// it is used.
		const FJson* Info = nullptr;
		const TResult<std::int32_t> Normal = ReadTextureRef(Element, "normalTexture", Path, &Info, true);
		if (!Normal)
		{
			return Normal.ToStatus();
		}
		Material.NormalTexture = Normal.Value;
		// Also true for a texture that was dropped, so its scale is still checked and stored
		// although NormalTexture is -1.
		if (Info != nullptr)
		{
			const TResult<float> Scale =
			    ReadFloatMember(*Info, "scale", 1.0f, -1000.0f, 1000.0f, Path + ".normalTexture");
			if (!Scale)
			{
				return Scale.ToStatus();
			}
			Material.NormalScale = Scale.Value;
		}
		const TResult<std::int32_t> Occlusion = ReadTextureRef(Element, "occlusionTexture", Path, &Info, true);
		if (!Occlusion)
		{
			return Occlusion.ToStatus();
		}
		Material.OcclusionTexture = Occlusion.Value;
		if (Info != nullptr)
		{
			const TResult<float> Strength =
			    ReadFloatMember(*Info, "strength", 1.0f, 0.0f, 1.0f, Path + ".occlusionTexture");
			if (!Strength)
			{
				return Strength.ToStatus();
			}
			Material.OcclusionStrength = Strength.Value;
		}
		const TResult<std::int32_t> Emissive = ReadTextureRef(Element, "emissiveTexture", Path, nullptr, false);
		if (!Emissive)
		{
			return Emissive.ToStatus();
		}
		Material.EmissiveTexture = Emissive.Value;
		float Factor[3] = {0.0f, 0.0f, 0.0f};
		if (FStatus Status = ReadFloatArrayMember(Element, "emissiveFactor", 3, Factor, Path); !Status)
		{
			return Status;
		}
		// Multiplies the emissive factor, which lets a surface glow brighter than 1: a factor of
		// (1, 0.5, 0) with a strength of 4 is stored as (4, 2, 0).
		float Strength = 1.0f;
		const FJson* Extensions = Find(Element, "extensions");
		const FJson* EmissiveStrength =
		    Extensions != nullptr ? Find(*Extensions, "KHR_materials_emissive_strength") : nullptr;
		// An extension entry that is not an object is passed over, and the strength stays 1.
		if (EmissiveStrength != nullptr && EmissiveStrength->is_object())
		{
			const TResult<float> Value = ReadFloatMember(*EmissiveStrength, "emissiveStrength", 1.0f, 0.0f, 1000000.0f,
			                                             Path + ".extensions.KHR_materials_emissive_strength");
			if (!Value)
			{
				return Value.ToStatus();
			}
			Strength = Value.Value;
		}
		Material.Emissive = glm::vec3(Factor[0], Factor[1], Factor[2]) * Strength;
		if (const FJson* AlphaMode = Find(Element, "alphaMode"))
		{
			// Anything but a string becomes an empty string, which matches no mode and ends in the
			// same error as an unknown name.
			const std::string Mode = AlphaMode->is_string() ? AlphaMode->get<std::string>() : std::string();
			if (Mode == "OPAQUE")
			{
				Material.AlphaMode = EImportedAlphaMode::Opaque;
			}
			else if (Mode == "MASK")
			{
				Material.AlphaMode = EImportedAlphaMode::Mask;
			}
			else if (Mode == "BLEND")
			{
				Material.AlphaMode = EImportedAlphaMode::Blend;
			}
			else
			{
				return FStatus::Failure(At(Path + ".alphaMode", "must be OPAQUE, MASK or BLEND"));
			}
		}
		// Read and checked whatever the alpha mode is, so a value outside 0 to 1 fails even on an
		// opaque material.
		const TResult<float> Cutoff = ReadFloatMember(Element, "alphaCutoff", 0.5f, 0.0f, 1.0f, Path);
		if (!Cutoff)
		{
			return Cutoff.ToStatus();
		}
		Material.AlphaCutoff = Cutoff.Value;
		if (const FJson* DoubleSided = Find(Element, "doubleSided"))
		{
			if (!DoubleSided->is_boolean())
			{
				return FStatus::Failure(At(Path + ".doubleSided", "must be true or false"));
			}
			Material.bDoubleSided = DoubleSided->get<bool>();
		}
		Model.Materials.push_back(Material);
	}
	return FStatus::Success();
}
} // namespace KorvoGltf
