/*
 * Turns a list of baked probe files into four 3D textures and a binding set that also carries the
 * reflection cube array. SetNimbraVolumes compares the identities of the wanted files with the
 * loaded ones, and only a difference makes it load the grids, merge them into one atlas and upload
 * it. Uploading and clearing both go through RebuildNimbraBindings, which puts placeholders where
 * nothing is loaded. Files that fail are remembered by identity, so repeating the same request
 * does not load them again. Nothing is loaded before bNimbraReady is set.
 */
#include "ModelRendererImpl.h"

#include "BakedFileIdentity.h"
#include "KorvoAssets/Uri.h"
#include "KorvoCore/Log.h"
#include "KorvoCore/NimbraFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace
{
bool ContainsIdentity(const std::vector<FBakedFileIdentity>& List, const FBakedFileIdentity& Identity)
{
	return std::find(List.begin(), List.end(), Identity) != List.end();
}
} // namespace

bool FModelRenderer::FImpl::EnsureNimbraResources()
{
	if (bNimbraReady)
	{
		return true;
	}
	// The bindings must already exist here, made from the placeholder textures; without them the
	// flag stays false and SetNimbraVolumes and SetReflectionProbes return early.
	if (NimbraBindings == nullptr)
	{
		FLog::Write(ELogVerbosity::Error, "Renderer", "Failed to create the empty Nimbra textures");
		return false;
	}
	bNimbraReady = true;
	return true;
}

FGpuTextureRef FModelRenderer::FImpl::CreateNimbraTexture(const glm::ivec3& Size,
                                                          const std::vector<std::uint16_t>& Texels,
                                                          const char* DebugName)
{
	FGpuTextureDesc Desc;
	Desc.Width = std::uint32_t(Size.x);
	Desc.Height = std::uint32_t(Size.y);
	Desc.Depth = std::uint32_t(Size.z);
	Desc.Format = EGpuFormat::RGBA16_FLOAT;
	Desc.Dimension = EGpuTextureDimension::Texture3D;
	Desc.DebugName = DebugName;
	FGpuTextureRef Texture = Device->CreateTexture(Desc);
	// A texel is four 16-bit halves, 8 bytes. A 10x6x4 grid has a row pitch of 80 bytes and a
	// slice pitch of 480.
	const std::size_t RowPitch = std::size_t(Size.x) * 8;
	if (Texture == nullptr ||
	    !CommandList->WriteTexture(Texture.get(), 0, 0, Texels.data(), RowPitch, RowPitch * std::size_t(Size.y)))
	{
		return nullptr;
	}
	return Texture;
}

// Builds the new set completely before replacing NimbraBindings, so a failure leaves the previous
// set in place. Call it after any change to NimbraAtlasTextures or ReflectionArray, because the
// set holds the textures that were current when it was made.
bool FModelRenderer::FImpl::RebuildNimbraBindings()
{
	std::vector<FGpuBindingSetItem> Items;
	for (std::uint32_t Index = 0; Index < 4; ++Index)
	{
		// The atlas textures take slots 16 to 19, one per coefficient, and the reflection array
		// follows at 20.
		Items.push_back(FGpuBindingSetItem::MakeTexture(16 + Index, NimbraAtlasTextures[Index] != nullptr
		                                                                ? NimbraAtlasTextures[Index]
		                                                                : EmptyNimbraTextures[Index]));
	}
	Items.push_back(FGpuBindingSetItem::MakeSampler(16, NimbraSampler));
	Items.push_back(
	    FGpuBindingSetItem::MakeTexture(20, ReflectionArray != nullptr ? ReflectionArray : EmptyReflectionArray));
	Items.push_back(FGpuBindingSetItem::MakeSampler(20, ReflectionProbeSampler));
	FGpuBindingSetRef Made = Device->CreateBindingSet({Items}, NimbraLayout);
	if (Made == nullptr)
	{
		FLog::Write(ELogVerbosity::Error, "Renderer", "Failed to create the Nimbra bindings");
		return false;
	}
	NimbraBindings = std::move(Made);
	return true;
}

bool FModelRenderer::FImpl::UploadNimbraAtlas(FNimbraAtlas Atlas)
{
	std::array<FGpuTextureRef, 4> Textures;
	CommandList->Open();
	for (std::size_t Coefficient = 0; Coefficient < 4; ++Coefficient)
	{
		std::vector<std::uint16_t> Texels;
		Texels.reserve(Atlas.Coefficients[Coefficient].size() * 4);
		for (const glm::vec3& Value : Atlas.Coefficients[Coefficient])
		{
			// The format has four channels but a coefficient has three, so the fourth half is
			// padded with zero.
			Texels.insert(Texels.end(), {FloatToHalf(Value.r), FloatToHalf(Value.g), FloatToHalf(Value.b), 0});
		}
		Textures[Coefficient] = CreateNimbraTexture(Atlas.Size, Texels, "NimbraProbes");
	}
	CommandList->Close();
	// Checked only after the command list is closed, so a failed texture cannot leave the list
	// open.
	if (std::any_of(Textures.begin(), Textures.end(), [](const FGpuTextureRef& Texture) { return !Texture; }))
	{
		FLog::Write(ELogVerbosity::Error, "Renderer", "Failed to create the Nimbra probe textures");
		return false;
	}
	if (!ExecuteUploads())
	{
		return false;
	}
	// Must be set before RebuildNimbraBindings, which reads these members to choose between the
	// atlas and the placeholders.
	NimbraAtlasTextures = Textures;
	// The texels are on the GPU now, so the CPU copies are dropped; the entries and the size stay
	// in NimbraAtlas.
	for (std::vector<glm::vec3>& Coefficients : Atlas.Coefficients)
	{
		Coefficients = {};
	}
	NimbraAtlas = std::move(Atlas);
	if (!RebuildNimbraBindings())
	{
		ClearNimbraVolumes();
		return false;
	}
	bHasNimbraAtlas = true;
	FLog::Write(ELogVerbosity::Info, "Renderer",
	            fmt::format("Nimbra: {} volume(s) loaded", NimbraAtlas.Entries.size()));
	return true;
}

// Leaves CurrentNimbraFiles and FailedNimbraFiles alone; SetNimbraVolumes manages those two
// itself.
bool FModelRenderer::FImpl::ClearNimbraVolumes()
{
	bHasNimbraAtlas = false;
	NimbraAtlasTextures = {};
	NimbraAtlas = FNimbraAtlas{};
	LoadedNimbraNames.clear();
	LoadedNimbraStrengths.clear();
	return RebuildNimbraBindings();
}

void FModelRenderer::FImpl::SetNimbraVolumes(std::vector<FNimbraVolumeSource> Sources)
{
	PendingInputs.bNimbraVolumes = true;
	if (!bNimbraReady)
	{
		return;
	}
	std::set<std::string> Requested;
	std::vector<FBakedFileIdentity> Wanted;
	std::vector<float> WantedStrengths;
	for (const FNimbraVolumeSource& Source : Sources)
	{
		if (Source.File.empty())
		{
			continue;
		}
		Requested.insert(Source.File);
		FBakedFileIdentity Identity;
		const bool bReadable = GetBakedFileIdentity(ContentRoot, Source.File, Identity);
		// A file that failed before is skipped silently while its identity stays the same. A
		// changed identity no longer matches the stored one and gets another try.
		if (ContainsIdentity(FailedNimbraFiles, Identity))
		{
			continue;
		}
		if (!bReadable)
		{
			FLog::Write(ELogVerbosity::Warning, "Renderer",
			            fmt::format("Nimbra: cannot read '{}'; the scene is lit without it", Source.File));
			FailedNimbraFiles.push_back(Identity);
			continue;
		}
		// Only readable files that have not failed count towards the limit; those past it are
		// dropped without a message.
		if (Wanted.size() < MaxNimbraVolumes)
		{
			Wanted.push_back(Identity);
			// A strength of -2 becomes 0, while NaN or infinity becomes 1.
			WantedStrengths.push_back(std::isfinite(Source.Strength) ? std::max(Source.Strength, 0.0f) : 1.0f);
		}
	}
	// Forgets failures of files the scene no longer asks for, so asking for one again later tries
	// it afresh.
	std::erase_if(FailedNimbraFiles,
	              [&](const FBakedFileIdentity& Identity) { return !Requested.contains(Identity.Name); });

	if (Wanted == CurrentNimbraFiles)
	{
		// The same files are wanted, so only strengths may have changed. They are matched by name
		// because the loaded lists are in blend order, not in request order.
		for (std::size_t Loaded = 0; Loaded < LoadedNimbraNames.size(); ++Loaded)
		{
			for (std::size_t Index = 0; Index < Wanted.size(); ++Index)
			{
				if (Wanted[Index].Name == LoadedNimbraNames[Loaded])
				{
					LoadedNimbraStrengths[Loaded] = WantedStrengths[Index];
				}
			}
		}
		return;
	}

	// Frames in flight may still read the old textures, so the GPU must be idle before they are
	// released.
	Device->WaitForIdle();
	ClearNimbraVolumes();
	CurrentNimbraFiles.clear();
	std::vector<FNimbraProbeGrid> Grids;
	std::vector<FBakedFileIdentity> LoadedFiles;
	std::vector<float> LoadedStrengths;
	for (std::size_t Index = 0; Index < Wanted.size(); ++Index)
	{
		const TResult<std::filesystem::path> Path = ResolveRelativeUri(ContentRoot, Wanted[Index].Name);
		TResult<FNimbraProbeGrid> Grid =
		    Path ? LoadNimbraGrid(Path.Value) : TResult<FNimbraProbeGrid>::Failure(Path.Error);
		if (!Grid)
		{
			FLog::Write(ELogVerbosity::Warning, "Renderer",
			            fmt::format("Nimbra: '{}' is not used: {}", Wanted[Index].Name, Grid.Error));
			FailedNimbraFiles.push_back(Wanted[Index]);
			continue;
		}
		Grids.push_back(std::move(Grid.Value));
		LoadedFiles.push_back(Wanted[Index]);
		LoadedStrengths.push_back(WantedStrengths[Index]);
	}
	if (Grids.empty())
	{
		// Empty here, since every wanted file failed. The next call skips those files, gets an
		// empty wanted list and finds it equal to this one.
		CurrentNimbraFiles = LoadedFiles;
		return;
	}
	std::vector<FNimbraGridLayout> Layouts;
	for (const FNimbraProbeGrid& Grid : Grids)
	{
		Layouts.push_back(Grid.Layout);
	}
	// Names and strengths are permuted together with the grids, so index N means the same volume
	// in all three lists and in the order given to BuildNimbraAtlas.
	const std::vector<std::uint32_t> Order = GetNimbraBlendOrder(Layouts);
	std::vector<FNimbraProbeGrid> Ordered;
	std::vector<std::string> OrderedNames;
	std::vector<float> OrderedStrengths;
	for (const std::uint32_t Index : Order)
	{
		Ordered.push_back(std::move(Grids[Index]));
		OrderedNames.push_back(LoadedFiles[Index].Name);
		OrderedStrengths.push_back(LoadedStrengths[Index]);
	}
	if (UploadNimbraAtlas(BuildNimbraAtlas(Ordered)))
	{
		LoadedNimbraNames = std::move(OrderedNames);
		LoadedNimbraStrengths = std::move(OrderedStrengths);
		// Kept in request order, without the files that failed, because that is the list the next
		// call will build and compare with.
		CurrentNimbraFiles = LoadedFiles;
		return;
	}
	// The upload failed as a whole, so all its files are marked as failed; otherwise each later
	// call would load and upload them again.
	FailedNimbraFiles.insert(FailedNimbraFiles.end(), LoadedFiles.begin(), LoadedFiles.end());
}
