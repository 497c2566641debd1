/*
 * Loads baked reflection cubemaps into one cube array and keeps a matching list of probe boxes.
 * SetReflectionProbes reloads the files only when their identities change, but rebuilds the boxes
 * on each call once the renderer is ready, so moving a probe costs no upload. Usable probes keep
 * the same order in the array and in ReflectionEntries, which lets GetReflectionProbeIndex name a
 * cube by its entry.
 */
#include "ModelRendererImpl.h"

#include "BakedFileIdentity.h"
#include "KorvoAssets/CubemapFile.h"
#include "KorvoAssets/Environment.h"
#include "KorvoAssets/Uri.h"
#include "KorvoCore/Log.h"

#include <fmt/format.h>

namespace
{
constexpr std::uint32_t ProbeSpecularSamples = 64;
} // namespace

// The first chain sets the size and level count for the whole array, so every other chain must
// have at least as many levels and the same face sizes. The command list must be open during the
// call.
FGpuTextureRef FModelRenderer::FImpl::CreateReflectionArray(const std::vector<FCubemapChain>& Chains,
                                                            const char* DebugName)
{
	if (Chains.empty() || Chains[0].Levels.empty() || !Chains[0].Levels[0].IsValid())
	{
		return nullptr;
	}
	const FCubemapChain& First = Chains[0];
	FGpuTextureDesc Desc;
	Desc.Width = First.Levels[0].Size;
	Desc.Height = First.Levels[0].Size;
	Desc.ArraySize = std::uint32_t(6 * Chains.size());
	Desc.MipLevels = std::uint32_t(First.Levels.size());
	Desc.Format = EGpuFormat::RGBA16_FLOAT;
	Desc.Dimension = EGpuTextureDimension::TextureCubeArray;
	Desc.DebugName = DebugName;
	FGpuTextureRef Texture = Device->CreateTexture(Desc);
	if (Texture == nullptr)
	{
		return nullptr;
	}
	for (std::size_t Chain = 0; Chain < Chains.size(); ++Chain)
	{
		for (std::size_t Level = 0; Level < First.Levels.size(); ++Level)
		{
			const FCubemap& Cube = Chains[Chain].Levels[Level];
			for (std::uint32_t Face = 0; Face < 6; ++Face)
			{
				const std::vector<std::uint16_t> Texels = ToHalfRgba(Cube.Faces[Face]);
				// Each cube takes six layers in a row: face 3 of chain 2 goes to layer 15. A texel
				// is 8 bytes.
				if (!CommandList->WriteTexture(Texture.get(), std::uint32_t(6 * Chain) + Face, std::uint32_t(Level),
				                               Texels.data(), std::size_t(Cube.Size) * 8))
				{
					return nullptr;
				}
			}
		}
	}
	return Texture;
}

void FModelRenderer::FImpl::SetReflectionProbes(std::vector<FReflectionProbeSource> Sources)
{
	PendingInputs.bReflectionProbes = true;
	if (!bNimbraReady)
	{
		return;
	}
	std::vector<FReflectionProbeSource> Loaded;
	std::vector<FBakedFileIdentity> Identities;
	for (FReflectionProbeSource& Source : Sources)
	{
		if (Loaded.size() >= MaxReflectionProbes)
		{
			break;
		}
		FBakedFileIdentity Identity;
		if (GetBakedFileIdentity(ContentRoot, Source.File, Identity))
		{
			// Both lists grow together, so an index means the same probe in each.
			Identities.push_back(Identity);
			Loaded.push_back(std::move(Source));
		}
		else if (ReportedReflectionNames.insert(Source.File).second)
		{
			FLog::Write(ELogVerbosity::Warning, "Renderer",
			            fmt::format("Nimbra: cannot read '{}'; its reflections are left out", Source.File));
		}
	}

	if (Identities != CurrentReflectionFiles)
	{
		std::vector<FCubemapChain> Chains;
		std::vector<std::uint8_t> Usable(Loaded.size(), 0);
		std::uint32_t ReferenceSize = 0;
		for (std::size_t Index = 0; Index < Loaded.size(); ++Index)
		{
			const TResult<std::filesystem::path> Path = ResolveRelativeUri(ContentRoot, Loaded[Index].File);
			TResult<FCubemap> Cube = Path ? LoadCubemapFile(Path.Value) : TResult<FCubemap>::Failure(Path.Error);
			if (Cube && !IsUsableReflectionFaceSize(Cube.Value.Size))
			{
				Cube = TResult<FCubemap>::Failure("the face size must be a power of two (4 or more)");
			}
			if (!Cube)
			{
				if (ReportedReflectionNames.insert(Loaded[Index].File).second)
				{
					FLog::Write(ELogVerbosity::Warning, "Renderer",
					            fmt::format("Nimbra: '{}' is not used: {}", Loaded[Index].File, Cube.Error));
				}
				continue;
			}
			// A file that loads may be reported again if it fails later.
			ReportedReflectionNames.erase(Loaded[Index].File);
			FCubemapChain Chain = BuildCubemapChain(Cube.Value);
			// The first usable cube fixes the face size, and cubes of another size are resampled
			// to it because an array has one size for all its layers.
			if (ReferenceSize == 0)
			{
				ReferenceSize = Cube.Value.Size;
			}
			else if (Cube.Value.Size != ReferenceSize)
			{
				Chain = BuildCubemapChain(ResampleCubemap(Chain, ReferenceSize));
			}
			Chains.push_back(BuildSpecularChain(Chain, ReferenceSize, ProbeSpecularSamples));
			Usable[Index] = 1;
		}
		Device->WaitForIdle();
		ReflectionArray = nullptr;
		// Stored even if what follows fails, so the same list is not loaded again until an
		// identity changes.
		CurrentReflectionFiles = Identities;
		ReflectionUsable.assign(Loaded.size(), 0);
		if (!Chains.empty())
		{
			CommandList->Open();
			FGpuTextureRef Array = CreateReflectionArray(Chains, "ReflectionProbes");
			CommandList->Close();
			if (Array != nullptr && ExecuteUploads())
			{
				// Has to be set before the rebuild, which reads this member; it is taken back if
				// the rebuild fails.
				ReflectionArray = std::move(Array);
				if (RebuildNimbraBindings())
				{
					ReflectionUsable = Usable;
					// The highest level index: six levels give 5.0.
					ReflectionMaxLevel = static_cast<float>(Chains[0].Levels.size()) - 1.0f;
					FLog::Write(ELogVerbosity::Info, "Renderer",
					            fmt::format("Nimbra: {} reflection probe(s) loaded", Chains.size()));
				}
				else
				{
					ReflectionArray = nullptr;
				}
			}
			else if (Array == nullptr)
			{
				FLog::Write(ELogVerbosity::Error, "Renderer", "Failed to create the reflection probe textures");
			}
		}
		// The binding set may still hold the old array, so it is rebuilt with the placeholder.
		if (ReflectionArray == nullptr)
		{
			RebuildNimbraBindings();
		}
	}

	ReflectionEntries.clear();
	if (ReflectionArray != nullptr)
	{
		for (std::size_t Index = 0; Index < Loaded.size() && Index < ReflectionUsable.size(); ++Index)
		{
			// Skipping unusable probes keeps entries in step with cubes: if the second of three
			// probes failed, the third is entry 1 and cube 1.
			if (ReflectionUsable[Index] != 0)
			{
				ReflectionEntries.push_back(MakeReflectionEntry(Loaded[Index]));
			}
		}
	}
}

float FModelRenderer::FImpl::GetReflectionProbeIndex(const FModelInstance& Instance) const
{
	// The fourth column of the world matrix is the instance's position, so a large model gets a
	// single probe chosen at its origin.
	return FindReflectionProbeIndex(ReflectionEntries, glm::vec3(Instance.World[3]));
}
