/*
 * Maps model names to collision files under a content folder and keeps the compiled results in a
 * cache. Find, Save and Invalidate all build the cache key with NormalizeModelName, so different
 * spellings of one name share an entry. Find loads on the first request and remembers failures as
 * null, while Save validates, writes the file and only then updates the cache. A file changed by
 * other means is not noticed until Invalidate or InvalidateAll drops its entry.
 */
#include "KorvoPhysics/CollisionLibrary.h"

#include "KorvoPhysics/CollisionFile.h"

#include "KorvoCore/FileRead.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoCore/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace
{
// Must recognise each form that NormalizeModelName rewrites, because a name accepted here is used
// unchanged as a cache key.
bool IsNormalModelName(std::string_view Name)
{
	return Name != "." && !Name.starts_with("./") && !Name.ends_with("/.") &&
	       Name.find("/./") == std::string_view::npos && Name.find("//") == std::string_view::npos;
}

// Drops "." elements and repeated separators; a leading separator stays (such names are
// refused) and so does a trailing one (it names another file). Names already in normal form
// come back as they are, so cache hits allocate nothing.
std::string_view NormalizeModelName(std::string_view Name, std::string& Scratch)
{
	// The result views either Name or Scratch, so both must outlive it, and Scratch must not be
	// reused meanwhile.
	if (IsNormalModelName(Name))
	{
		return Name;
	}
	Scratch.clear();
	if (Name.starts_with('/'))
	{
		Scratch += '/';
	}
	bool bFirst = true;
	// Splits at each slash and keeps the elements that are neither empty nor ".": "./a//b/."
	// becomes "a/b", and "a//b/" becomes "a/b/" with the step after the loop.
	for (std::size_t Start = 0; Start <= Name.size();)
	{
		// Without a further slash, find gives npos and min turns it into the end of the name.
		// Start then becomes size + 1, which ends the loop.
		const std::size_t Slash = std::min(Name.find('/', Start), Name.size());
		const std::string_view Element = Name.substr(Start, Slash - Start);
		if (!Element.empty() && Element != ".")
		{
			if (!bFirst)
			{
				Scratch += '/';
			}
			Scratch += Element;
			bFirst = false;
		}
		Start = Slash + 1;
	}
	if (!bFirst && Name.ends_with('/'))
	{
		Scratch += '/';
	}
	return Scratch;
}

TResult<std::string> ReadCollisionFile(const std::filesystem::path& Path)
{
	std::error_code Error;
	const std::uintmax_t Size = std::filesystem::file_size(Path, Error);
	// An early check that can name the actual size without reading the file. If the size cannot be
	// found, the read below reports the reason.
	if (!Error && Size > MaxCollisionFileBytes)
	{
		return TResult<std::string>::Failure(fmt::format(
		    "The collision file has {} bytes, more than the {} a collision set can need", Size, MaxCollisionFileBytes));
	}
	// The limit applies again here, since the file can grow between the size check and the read.
	FFileReadResult Read = ReadFileWithinLimit(Path, MaxCollisionFileBytes);
	if (Read.FailedStep == EFileReadStep::TooLarge)
	{
		return TResult<std::string>::Failure(fmt::format(
		    "The collision file has more than the {} bytes a collision set can need", MaxCollisionFileBytes));
	}
	if (!Read)
	{
		return TResult<std::string>::Failure(DescribeFileReadFailure(Read.FailedStep, Path, MaxCollisionFileBytes));
	}
	return TResult<std::string>::Success(std::move(Read.Bytes));
}

bool IsRegularFile(const std::filesystem::path& Path)
{
	std::error_code Error;
	return std::filesystem::is_regular_file(Path, Error) && !Error;
}
} // namespace

FCollisionLibrary::FCollisionLibrary(std::filesystem::path InContentFolder) : ContentFolder(std::move(InContentFolder))
{
}

TResult<std::filesystem::path> FCollisionLibrary::GetCollisionPath(std::string_view ModelName) const
{
	std::string Scratch;
	// Normalizing comes first, so "./builtin:cube" is recognised as built in as well.
	const std::string Name = GetCollisionAssetName(NormalizeModelName(ModelName, Scratch));
	if (Name.empty())
	{
		return TResult<std::filesystem::path>::Failure("A built in model has no collision file");
	}
	// A leading slash would make the path absolute, and joining an absolute path would discard
	// ContentFolder. Backslashes and colons are separators and drive marks on Windows, so they are
	// refused on every platform.
	if (Name.find('\\') != std::string::npos || Name.find(':') != std::string::npos || Name.starts_with('/'))
	{
		return TResult<std::filesystem::path>::Failure(
		    fmt::format("The model name '{}' is not a path inside the content folder", ModelName));
	}
	// Compares whole elements, so "a..b" is allowed. Any ".." is refused, even in "a/../b", which
	// would stay inside the folder.
	for (const std::filesystem::path& Element : std::filesystem::path(Name))
	{
		if (Element == "..")
		{
			return TResult<std::filesystem::path>::Failure(
			    fmt::format("The model name '{}' leaves the content folder", ModelName));
		}
	}
	return TResult<std::filesystem::path>::Success(ContentFolder / Name);
}

// Returns null when the name is refused, the file is missing or its content is unusable. Only a
// file that exists but cannot be used logs a warning.
std::shared_ptr<const FCompiledCollision> FCollisionLibrary::Find(std::string_view ModelName)
{
	std::string Scratch;
	const std::string_view Key = NormalizeModelName(ModelName, Scratch);
	if (const auto Found = Cache.find(Key); Found != Cache.end())
	{
		return Found->second;
	}
	std::shared_ptr<const FCompiledCollision> Result;
	const TResult<std::filesystem::path> Path = GetCollisionPath(ModelName);
	if (Path && IsRegularFile(Path.Value))
	{
		const TResult<std::string> Text = ReadCollisionFile(Path.Value);
		const TResult<FCollisionSet> Set =
		    Text ? ParseCollisionSet(Text.Value) : TResult<FCollisionSet>::Failure(Text.Error);
		if (Set)
		{
			Result = CompileCollisionSet(Set.Value);
		}
		else
		{
			FLog::Write(ELogVerbosity::Warning, "Physics",
			            fmt::format("The collision of '{}' is not used: {}", ModelName, Set.Error));
		}
	}
	// Null is stored too, so a model without collision costs one file check and not one per call.
	// A file that appears later is seen only after an Invalidate.
	Cache.emplace(std::string(Key), Result);
	return Result;
}

FStatus FCollisionLibrary::Save(std::string_view ModelName, const FCollisionSet& Set)
{
	const TResult<std::filesystem::path> Path = GetCollisionPath(ModelName);
	if (!Path)
	{
		return Path.ToStatus();
	}
	// Nothing on disk or in the cache has been touched yet, so a refused set leaves the old
	// collision in place.
	FStatus Valid = ValidateCollisionSet(Set);
	if (!Valid)
	{
		return Valid;
	}
	std::error_code Error;
	if (Set.IsEmpty())
	{
		// An empty set is stored as no file at all. Removing a file that does not exist is not an
		// error, so saving an empty set twice succeeds.
		std::filesystem::remove(Path.Value, Error);
		if (Error)
		{
			return FStatus::Failure(fmt::format("Could not remove {}: {}", Path.Value.native(), Error.message()));
		}
		Invalidate(ModelName);
		return FStatus::Success();
	}
	const FFileWriteResult Written =
	    WriteFileThroughTemporary(Path.Value, SerializeCollisionSet(Set), {.ParentFolder = EParentFolder::Create});
	if (Written.FailedStep == EFileWriteStep::MakeFolder)
	{
		return FStatus::Failure(
		    fmt::format("Could not make the folder of {}: {}", Path.Value.native(), Written.Error.message()));
	}
	if (Written.FailedStep == EFileWriteStep::Replace)
	{
		return FStatus::Failure(fmt::format("Could not write {}", Path.Value.native()));
	}
	if (!Written)
	{
		return FStatus::Failure(fmt::format("Could not write {}", Path.Value.native()));
	}
	std::string Scratch;
	// Compiles the set in memory, so the next Find does not read the file back. It comes after the
	// write checks, so a failed write keeps the old entry. Holders of the previous shared pointer
	// keep their object.
	Cache.insert_or_assign(std::string(NormalizeModelName(ModelName, Scratch)), CompileCollisionSet(Set));
	return FStatus::Success();
}

void FCollisionLibrary::Invalidate(std::string_view ModelName)
{
	std::string Scratch;
	if (const auto Found = Cache.find(NormalizeModelName(ModelName, Scratch)); Found != Cache.end())
	{
		Cache.erase(Found);
	}
}

void FCollisionLibrary::InvalidateAll()
{
	Cache.clear();
}
