/*
 * Turns a glTF or GLB file, or bytes already in memory, into an FImportedModel. The file route
 * reads everything into one block and hands it to the memory route, which separates JSON from
 * binary data, bounds the nesting, parses, and runs FImporter inside a guard that turns exceptions
 * into failures. FImporter::Run takes the document through fixed steps that fill one shared Model
 * and stops at the first failure. The two byte readers share one routine and differ in the storage
 * they have it fill.
 */
#include "KorvoAssets/GltfLoader.h"

#include "GltfImporter.h"
#include "KorvoAssets/GlbContainer.h"
#include "KorvoCore/JsonObjectReader.h"
#include "KorvoCore/WorkerPool.h"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <exception>
#include <new>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KorvoGltf
{
namespace
{
// Large files are read in slices by the shared workers: copying tens of megabytes out of the
// file cache, and touching the fresh pages they land in, is most of a large model's load
// when one thread does it alone.
constexpr std::size_t MinReadSliceBytes = std::size_t(2) << 20;

// Owns an open descriptor and closes it on every way out of the scope. Copying is deleted because
// two owners would close the same number twice, and the second close could hit a file opened in
// between.
struct FReadDescriptor
{
	int Value = -1;

	explicit FReadDescriptor(int InValue) : Value(InValue) {}
	FReadDescriptor(const FReadDescriptor&) = delete;
	FReadDescriptor& operator=(const FReadDescriptor&) = delete;
	~FReadDescriptor()
	{
		// A failed open leaves -1 here, and there is nothing to close then.
		if (Value >= 0)
		{
			::close(Value);
		}
	}
};

// False when the file ends early (it was shortened while it was read) or the read fails.
bool ReadRange(int Descriptor, std::uint8_t* Destination, std::size_t Size, std::uint64_t Offset)
{
	// pread may return fewer bytes than asked, so the loop moves on by what arrived. It takes the
	// offset as an argument and leaves the descriptor's own position alone, which lets several
	// workers read through one descriptor at once.
	while (Size > 0)
	{
		const ssize_t Read = ::pread(Descriptor, Destination, Size, static_cast<off_t>(Offset));
		// A signal interrupted the call before any data came; nothing has moved, so the same read
		// is tried again.
		if (Read < 0 && errno == EINTR)
		{
			continue;
		}
		if (Read <= 0)
		{
			return false;
		}
		Destination += Read;
		Size -= static_cast<std::size_t>(Read);
		Offset += static_cast<std::uint64_t>(Read);
	}
	return true;
}

// Slices do not overlap, so workers write to Destination without a lock. A slice starting at byte
// 4194304 of the file lands at Destination + 4194304.
bool ReadAllSlices(int Descriptor, std::uint8_t* Destination, std::size_t Size)
{
	// Starts true and can only turn false, so it does not matter which slice fails first. Relaxed
	// order is enough because the flag guards no other data.
	std::atomic<bool> bComplete = true;
	GetSharedWorkerPool().ParallelForRanges(Size, MinReadSliceBytes,
	                                        [&](std::size_t Begin, std::size_t End)
	                                        {
		                                        if (!ReadRange(Descriptor, Destination + Begin, End - Begin, Begin))
		                                        {
			                                        bComplete.store(false, std::memory_order_relaxed);
		                                        }
	                                        });
	return bComplete.load(std::memory_order_relaxed);
}

// Sizes the destination through Allocate(Size), which returns where the bytes go.
template <typename TAllocate>
FStatus ReadWholeFile(const std::filesystem::path& Path, std::uint64_t MaxBytes, const TAllocate& Allocate)
{
	std::error_code Error;
	const std::uintmax_t Size = std::filesystem::file_size(Path, Error);
	if (Error)
	{
		return FStatus::Failure(fmt::format("Cannot read '{}': {}", Path.string(), Error.message()));
	}
	// Refused before Allocate is called, so an oversized file costs no memory.
	if (Size > MaxBytes)
	{
		return FStatus::Failure(fmt::format("'{}' is larger than the limit of {} bytes", Path.string(), MaxBytes));
	}
	// Opened without waiting and checked once open: a pipe put there after the size was taken
	// neither holds the open nor gets read.
	const FReadDescriptor Descriptor(::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
	struct stat Opened{};
	// The size is compared again on the open descriptor because the path may have come to name
	// another file since it was measured. The buffer is sized from the first measurement, so both
	// must agree.
	if (Descriptor.Value < 0 || ::fstat(Descriptor.Value, &Opened) != 0 || !S_ISREG(Opened.st_mode) ||
	    static_cast<std::uintmax_t>(Opened.st_size) != Size)
	{
		return FStatus::Failure(fmt::format("Cannot open '{}'", Path.string()));
	}
	std::uint8_t* const Destination = Allocate(static_cast<std::size_t>(Size));
	if (!ReadAllSlices(Descriptor.Value, Destination, static_cast<std::size_t>(Size)))
	{
		return FStatus::Failure(fmt::format("Could not read all of '{}'", Path.string()));
	}
	return FStatus::Success();
}
} // namespace

TResult<FFileBytes> ReadFileBytes(const std::filesystem::path& Path, std::uint64_t MaxBytes)
{
	// Filled through the lambda below; if the read fails, the partly written block is freed with
	// this object and never reaches the caller.
	FFileBytes Bytes;
	FStatus Status = ReadWholeFile(Path, MaxBytes,
	                               [&](std::size_t Size)
	                               {
		                               // Default-initialised: left as it is until the read fills it.
		                               Bytes.Data.reset(new std::uint8_t[Size]);
		                               Bytes.Size = Size;
		                               return Bytes.Data.get();
	                               });
	if (!Status)
	{
		return TResult<FFileBytes>::Failure(std::move(Status.Error));
	}
	return TResult<FFileBytes>::Success(std::move(Bytes));
}

// For callers that need a vector to keep. Unlike ReadFileBytes it pays for resize zeroing the
// bytes before the read overwrites them.
TResult<std::vector<std::uint8_t>> ReadFileBytesToVector(const std::filesystem::path& Path, std::uint64_t MaxBytes)
{
	std::vector<std::uint8_t> Bytes;
	FStatus Status = ReadWholeFile(Path, MaxBytes,
	                               [&](std::size_t Size)
	                               {
		                               Bytes.resize(Size);
		                               return Bytes.data();
	                               });
	if (!Status)
	{
		return TResult<std::vector<std::uint8_t>>::Failure(std::move(Status.Error));
	}
	return TResult<std::vector<std::uint8_t>>::Success(std::move(Bytes));
}

// BytesRead starts at the size of the input itself, not at zero.
FImporter::FImporter(const FJson& InDocument, std::span<const std::uint8_t> InBinaryChunk, bool bInHasBinaryChunk,
                     const std::filesystem::path& InBaseDirectory, const FGltfLimits& InLimits,
                     std::uint64_t InputBytes)
    : Document(InDocument), BinaryChunk(InBinaryChunk), bHasBinaryChunk(bInHasBinaryChunk),
      BaseDirectory(InBaseDirectory), Limits(InLimits), BytesRead(InputBytes)
{
}

// Moves Model out at the end, so an importer is good for one run.
TResult<FImportedModel> FImporter::Run()
{
	// Later steps index the tables that earlier ones built, so the order is fixed.
	FStatus (FImporter::*const Steps[])() = {
	    &FImporter::CheckAsset,
	    &FImporter::CheckExtensions,
	    &FImporter::LoadBuffers,
	    &FImporter::LoadBufferViews,
	    &FImporter::LoadAccessors,
	    &FImporter::LoadImages,
	    &FImporter::LoadSamplersAndTextures,
	    &FImporter::LoadMaterials,
	    &FImporter::LoadMeshes,
	    &FImporter::LoadNodes,
	    &FImporter::LoadSkins,
	    &FImporter::LoadAnimations,
	};
	// Each step reports through its status, and the first failure drops whatever Model holds so
	// far: a caller gets a complete model or an error.
	for (const auto Step : Steps)
	{
		FStatus Status = (this->*Step)();
		if (!Status)
		{
			return TResult<FImportedModel>::Failure(std::move(Status.Error));
		}
	}
	return TResult<FImportedModel>::Success(std::move(Model));
}
} // namespace KorvoGltf

namespace
{
TResult<FImportedModel> LoadUnguarded(std::span<const std::uint8_t> Bytes, const std::filesystem::path& BaseDirectory,
                                      const FGltfLimits& Limits)
{
	using FResult = TResult<FImportedModel>;
	// Repeated here because bytes passed to LoadGltfFromMemory have not been through the file
	// reader's limit.
	if (Bytes.size() > Limits.MaxFileBytes)
	{
		return FResult::Failure("The glTF file is larger than the allowed limit");
	}
	// Plain glTF is the default reading: the whole input is JSON text and there is no binary
	// chunk. The GLB branch replaces both.
	std::string_view Text(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
	std::span<const std::uint8_t> BinaryChunk;
	bool bHasBinaryChunk = false;
	if (LooksLikeGlb(Bytes))
	{
		TResult<FGlbContents> Contents = ParseGlbContainer(Bytes);
		if (!Contents)
		{
			return FResult::Failure(std::move(Contents.Error));
		}
		// Contents ends with this block while Text and BinaryChunk are used after it, so they must
		// refer to Bytes and not to storage that Contents owns.
		Text = Contents.Value.Json;
		BinaryChunk = Contents.Value.BinaryChunk;
		bHasBinaryChunk = Contents.Value.bHasBinaryChunk;
	}
	// Measured on the raw text, so a document nested too deeply is refused before a tree is built
	// from it.
	if (MeasureJsonDepth(Text, Limits.MaxJsonDepth) > Limits.MaxJsonDepth)
	{
		return FResult::Failure("The glTF JSON is nested too deeply");
	}
	// The two false arguments turn off parse exceptions and comment support. Bad syntax therefore
	// yields a discarded value, which the next check catches together with valid JSON whose root
	// is not an object.
	const KorvoGltf::FJson Document = KorvoGltf::FJson::parse(Text, nullptr, false, false);
	if (Document.is_discarded() || !Document.is_object())
	{
		return FResult::Failure("The glTF file is not valid JSON");
	}
	KorvoGltf::FImporter Importer(Document, BinaryChunk, bHasBinaryChunk, BaseDirectory, Limits, Bytes.size());
	return Importer.Run();
}
} // namespace

// std::bad_alloc is itself a std::exception, so its handler has to stay first to keep its own
// message.
TResult<FImportedModel> LoadGltfFromMemory(std::span<const std::uint8_t> Bytes,
                                           const std::filesystem::path& BaseDirectory, const FGltfLimits& Limits)
{
	// A model within every limit can still meet a full machine: that is a failed import, not
	// the end of the program that asked for it.
	try
	{
		return LoadUnguarded(Bytes, BaseDirectory, Limits);
	}
	catch (const std::bad_alloc&)
	{
		return TResult<FImportedModel>::Failure("The glTF model does not fit in memory");
	}
	catch (const std::exception& Error)
	{
		return TResult<FImportedModel>::Failure(fmt::format("The glTF file could not be read: {}", Error.what()));
	}
}

// The file's directory becomes the base directory for the import. Bytes has to stay alive until
// the import returns, since the importer works on views into it.
TResult<FImportedModel> LoadGltfFromFile(const std::filesystem::path& Path, const FGltfLimits& Limits)
{
	TResult<KorvoGltf::FFileBytes> Bytes = KorvoGltf::ReadFileBytes(Path, Limits.MaxFileBytes);
	if (!Bytes)
	{
		return TResult<FImportedModel>::Failure(std::move(Bytes.Error));
	}
	TResult<FImportedModel> Model = LoadGltfFromMemory(Bytes.Value.View(), Path.parent_path(), Limits);
	if (!Model)
	{
		// Import errors speak of places inside the document, so the file name is added here; the
		// reader's own errors above already contain it.
		return TResult<FImportedModel>::Failure(fmt::format("'{}': {}", Path.string(), Model.Error));
	}
	return Model;
}
