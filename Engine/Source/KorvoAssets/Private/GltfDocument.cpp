/*
 * Checks that a glTF document can be imported at all, then builds the tables that lead from
 * accessors to raw bytes. LoadBuffers, LoadBufferViews and LoadAccessors must run in that order,
 * since views are checked against Buffers and accessors against BufferViews. An entry keeps its
 * JSON position in its table, so document indices work directly as table indices. Bytes come from
 * data URIs, external files or the binary chunk, and external reads count towards one total in
 * BytesRead.
 */
#include "GltfImporter.h"

#include "KorvoAssets/Uri.h"
#include "KorvoCore/JsonObjectReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

namespace KorvoGltf
{
namespace
{
// Extension names that CheckExtensions accepts in extensionsRequired. The comparison is exact,
// including case.
constexpr std::array<std::string_view, 2> SupportedExtensions = {"KHR_materials_emissive_strength",
                                                                 "KHR_mesh_quantization"};

std::string ElementPath(const char* Array, std::size_t Index)
{
	return JoinJsonIndexPath(Array, Index);
}
} // namespace

// Only the first character of the version decides, so "2.0" and "2.1" pass and "1.0" fails. The
// empty test has to come first because front() on an empty string is undefined.
FStatus FImporter::CheckAsset()
{
	const FJson* Asset = Find(Document, "asset");
	const FJson* Version = Asset != nullptr ? Find(*Asset, "version") : nullptr;
	if (Version == nullptr || !Version->is_string())
	{
		return FStatus::Failure("asset.version is missing");
	}
	const std::string& Text = Version->get_ref<const std::string&>();
	if (Text.empty() || Text.front() != '2')
	{
		return FStatus::Failure(fmt::format("Unsupported glTF version '{}' (only 2.x is supported)", Text));
	}
	return FStatus::Success();
}

// One unknown name is enough to refuse the document. A missing list and an empty one both pass.
FStatus FImporter::CheckExtensions()
{
	const FJson* Required = Find(Document, "extensionsRequired");
	if (Required == nullptr)
	{
		return FStatus::Success();
	}
	if (!Required->is_array())
	{
		return FStatus::Failure("extensionsRequired: expected an array");
	}
	for (const FJson& Name : *Required)
	{
		if (!Name.is_string())
		{
			return FStatus::Failure("extensionsRequired: expected strings");
		}
		const std::string& Text = Name.get_ref<const std::string&>();
		if (std::find(SupportedExtensions.begin(), SupportedExtensions.end(), Text) == SupportedExtensions.end())
		{
			return FStatus::Failure(fmt::format("The file requires the extension '{}', which is not supported", Text));
		}
	}
	return FStatus::Success();
}

// Resolves the path and tests the remaining budget, but charges nothing: callers add to BytesRead
// after the read succeeds.
TResult<std::filesystem::path> FImporter::ResolveBudgetedFile(const std::string& Uri) const
{
	using FResult = TResult<std::filesystem::path>;
	TResult<std::filesystem::path> Path = ResolveRelativeUri(BaseDirectory, Uri);
	if (!Path)
	{
		return Path;
	}
	// One model may name the same large file many times; the budget is for the whole model.
	std::error_code Error;
	const std::uintmax_t Size = std::filesystem::file_size(Path.Value, Error);
	// With a limit of 100 and 70 bytes read, 30 remain, so a 40-byte file is refused here. The min
	// stops the unsigned subtraction from wrapping if BytesRead already exceeds the limit. A
	// failed size query, or a file over the limit by itself, passes through so that the read that
	// follows reports it.
	if (!Error && Size <= Limits.MaxFileBytes && Size > Limits.MaxFileBytes - std::min(BytesRead, Limits.MaxFileBytes))
	{
		return FResult::Failure(fmt::format("Reading '{}' would take the model past its limit of {} bytes in total",
		                                    Path.Value.string(), Limits.MaxFileBytes));
	}
	return Path;
}

// Data URIs return before BytesRead is touched, as their text is part of the document itself. For
// a file, the budget check comes before the read and the charge after it, so a failed read costs
// nothing.
TResult<std::vector<std::uint8_t>> FImporter::LoadUri(const std::string& Uri)
{
	using FResult = TResult<std::vector<std::uint8_t>>;
	if (IsDataUri(Uri))
	{
		TResult<FDataUri> Data = ParseDataUri(Uri);
		if (!Data)
		{
			return FResult::Failure(std::move(Data.Error));
		}
		return FResult::Success(std::move(Data.Value.Data));
	}
	const TResult<std::filesystem::path> Path = ResolveBudgetedFile(Uri);
	if (!Path)
	{
		return FResult::Failure(Path.Error);
	}
	TResult<std::vector<std::uint8_t>> Bytes = ReadFileBytesToVector(Path.Value, Limits.MaxFileBytes);
	if (Bytes)
	{
		BytesRead += Bytes.Value.size();
	}
	return Bytes;
}

// Buffers holds spans, not copies, so whatever owns the bytes must outlive every use of them:
// OwnedBuffers for data URIs, OwnedFiles for external files, and the caller's memory for the
// binary chunk. OwnedFiles grows only for external files, so its positions need not match buffer
// indices.
FStatus FImporter::LoadBuffers()
{
	const TResult<const FJson*> Array = GetArray("buffers");
	if (!Array || Array.Value == nullptr)
	{
		return Array.ToStatus();
	}
	for (std::size_t Index = 0; Index < Array.Value->size(); ++Index)
	{
		const FJson& Element = (*Array.Value)[Index];
		const std::string Path = ElementPath("buffers", Index);
		const FJson* ByteLengthValue = Find(Element, "byteLength");
		if (ByteLengthValue == nullptr)
		{
			return FStatus::Failure(At(Path, "byteLength is missing"));
		}
		const TResult<std::uint32_t> ByteLength = ReadUInt(*ByteLengthValue, 4294967295, Path + ".byteLength");
		if (!ByteLength)
		{
			return ByteLength.ToStatus();
		}
		// Filled only for a data URI. In the other cases it stays empty, yet is still pushed,
		// which keeps OwnedBuffers the same length as Buffers.
		std::vector<std::uint8_t> Owned;
		std::span<const std::uint8_t> Data;
		if (const FJson* Uri = Find(Element, "uri"))
		{
			if (!Uri->is_string())
			{
				return FStatus::Failure(At(Path, "uri must be a string"));
			}
			const std::string& Text = Uri->get_ref<const std::string&>();
			if (IsDataUri(Text))
			{
				TResult<std::vector<std::uint8_t>> Bytes = LoadUri(Text);
				if (!Bytes)
				{
					return FStatus::Failure(At(Path, Bytes.Error));
				}
				Owned = std::move(Bytes.Value);
				Data = Owned;
			}
			else
			{
				// Goes round LoadUri so the file lands in an FFileBytes block instead of a vector.
				// The charge to BytesRead that LoadUri would make is therefore repeated here.
				const TResult<std::filesystem::path> File = ResolveBudgetedFile(Text);
				if (!File)
				{
					return FStatus::Failure(At(Path, File.Error));
				}
				TResult<FFileBytes> Bytes = ReadFileBytes(File.Value, Limits.MaxFileBytes);
				if (!Bytes)
				{
					return FStatus::Failure(At(Path, Bytes.Error));
				}
				BytesRead += Bytes.Value.Size;
				// The span is taken before the block changes owner. Moving the unique_ptr hands
				// over the same address, so the span survives this push and later growth of
				// OwnedFiles.
				Data = Bytes.Value.View();
				OwnedFiles.push_back(std::move(Bytes.Value));
			}
		}
		else if (Index == 0 && bHasBinaryChunk)
		{
			Data = BinaryChunk;
		}
		else
		{
			return FStatus::Failure(At(Path, "a buffer without a uri is only valid as the first buffer of a .glb"));
		}
		// More bytes than declared is fine, for example a 12-byte chunk for a byteLength of 10;
		// fewer is an error.
		if (Data.size() < ByteLength.Value)
		{
			return FStatus::Failure(At(
			    Path, fmt::format("byteLength is {} but only {} bytes are available", ByteLength.Value, Data.size())));
		}
		if (ByteLength.Value == 0)
		{
			return FStatus::Failure(At(Path, "byteLength must be at least 1"));
		}
		// Moving the vector keeps its heap block, so the span taken above stays valid.
		OwnedBuffers.push_back(std::move(Owned));
		// Trimming to the declared length makes later range checks use byteLength, so a view
		// cannot reach into surplus bytes.
		Buffers.push_back(Data.first(ByteLength.Value));
	}
	return FStatus::Success();
}

// Every stored view has a valid buffer index and lies wholly inside that buffer, so later steps
// can rely on both.
FStatus FImporter::LoadBufferViews()
{
	const TResult<const FJson*> Array = GetArray("bufferViews");
	if (!Array || Array.Value == nullptr)
	{
		return Array.ToStatus();
	}
	for (std::size_t Index = 0; Index < Array.Value->size(); ++Index)
	{
		const FJson& Element = (*Array.Value)[Index];
		const std::string Path = ElementPath("bufferViews", Index);
		const FJson* ByteLengthValue = Find(Element, "byteLength");
		if (ByteLengthValue == nullptr)
		{
			return FStatus::Failure(At(Path, "byteLength is missing"));
		}
		const TResult<std::int32_t> Buffer = ReadIndexMember(Element, "buffer", Buffers.size(), -1, Path);
		if (!Buffer)
		{
			return Buffer.ToStatus();
		}
		// The default of -1 passed above marks an absent member, which keeps it distinct from a
		// real reference to buffer 0.
		if (Buffer.Value < 0)
		{
			return FStatus::Failure(At(Path, "buffer is missing"));
		}
		const TResult<std::uint32_t> ByteLength = ReadUInt(*ByteLengthValue, 4294967295, Path + ".byteLength");
		if (!ByteLength)
		{
			return ByteLength.ToStatus();
		}
		FBufferView View;
		View.Buffer = Buffer.Value;
		View.ByteLength = ByteLength.Value;
		if (const FJson* Offset = Find(Element, "byteOffset"))
		{
			const TResult<std::uint32_t> Value = ReadUInt(*Offset, 4294967295, Path + ".byteOffset");
			if (!Value)
			{
				return Value.ToStatus();
			}
			View.ByteOffset = Value.Value;
		}
		if (const FJson* Stride = Find(Element, "byteStride"))
		{
			const TResult<std::uint32_t> Value = ReadUInt(*Stride, 252, Path + ".byteStride");
			if (!Value)
			{
				return Value.ToStatus();
			}
			// 8 and 252 pass and 6 fails. An explicit 0 is refused too, because a stored stride of
			// 0 is reserved for views that give none.
			if (Value.Value < 4 || Value.Value % 4 != 0)
			{
				return FStatus::Failure(At(Path, "byteStride must be a multiple of 4 from 4 to 252"));
			}
			View.ByteStride = Value.Value;
		}
		const std::uint64_t BufferSize = Buffers[static_cast<std::size_t>(View.Buffer)].size();
		// Offset and length are each at most 4294967295 and are added in 64 bits, so the sum
		// cannot wrap. In a 16-byte buffer, offset 8 with length 8 passes, while offset 9 with
		// length 8 fails. A zero length gets the same error.
		if (View.ByteLength < 1 || View.ByteOffset + View.ByteLength > BufferSize)
		{
			return FStatus::Failure(At(Path, "the view reaches past the end of its buffer"));
		}
		BufferViews.push_back(View);
	}
	return FStatus::Success();
}

// Records the layout of each accessor without reading its data. Offset and count are not compared
// with the view's size here, so a stored entry is not yet proof that its elements fit.
FStatus FImporter::LoadAccessors()
{
	const TResult<const FJson*> Array = GetArray("accessors");
	if (!Array || Array.Value == nullptr)
	{
		return Array.ToStatus();
	}
	for (std::size_t Index = 0; Index < Array.Value->size(); ++Index)
	{
		const FJson& Element = (*Array.Value)[Index];
		const std::string Path = ElementPath("accessors", Index);
		if (Find(Element, "sparse") != nullptr)
		{
			return FStatus::Failure(At(Path, "sparse accessors are not supported"));
		}
		const TResult<std::int32_t> View = ReadIndexMember(Element, "bufferView", BufferViews.size(), -1, Path);
		if (!View)
		{
			return View.ToStatus();
		}
		if (View.Value < 0)
		{
			return FStatus::Failure(At(Path, "accessors without a bufferView (all zeros) are not supported"));
		}
		FAccessor Accessor;
		Accessor.BufferView = View.Value;
		if (const FJson* Offset = Find(Element, "byteOffset"))
		{
			const TResult<std::uint32_t> Value = ReadUInt(*Offset, 4294967295, Path + ".byteOffset");
			if (!Value)
			{
				return Value.ToStatus();
			}
			Accessor.ByteOffset = Value.Value;
		}
		const FJson* ComponentType = Find(Element, "componentType");
		const FJson* Count = Find(Element, "count");
		const FJson* Type = Find(Element, "type");
		if (ComponentType == nullptr || Count == nullptr || Type == nullptr || !Type->is_string())
		{
			return FStatus::Failure(At(Path, "componentType, count and type are required"));
		}
		const TResult<std::uint32_t> ComponentValue = ReadUInt(*ComponentType, 100000, Path + ".componentType");
		if (!ComponentValue)
		{
			return ComponentValue.ToStatus();
		}
		// A size of 0 is how GetComponentSize marks a type it does not accept, so the list of
		// allowed types lives there.
		if (GetComponentSize(ComponentValue.Value) == 0)
		{
			return FStatus::Failure(At(Path, fmt::format("componentType {} is not allowed", ComponentValue.Value)));
		}
		Accessor.ComponentType = ComponentValue.Value;
		const TResult<std::uint32_t> CountValue = ReadUInt(*Count, 4294967295, Path + ".count");
		if (!CountValue)
		{
			return CountValue.ToStatus();
		}
		// Later code depends on this: LoadAnimations takes the last key time without testing for
		// an empty list.
		if (CountValue.Value == 0)
		{
			return FStatus::Failure(At(Path, "count must be at least 1"));
		}
		Accessor.Count = CountValue.Value;
		const std::string& TypeText = Type->get_ref<const std::string&>();
		// ComponentCount is the number of values per element, so a VEC3 accessor with a count of
		// 10 describes 30. MAT2 and MAT3 have no branch and end in the error.
		if (TypeText == "SCALAR")
		{
			Accessor.ComponentCount = 1;
		}
		else if (TypeText == "VEC2")
		{
			Accessor.ComponentCount = 2;
		}
		else if (TypeText == "VEC3")
		{
			Accessor.ComponentCount = 3;
		}
		else if (TypeText == "VEC4")
		{
			Accessor.ComponentCount = 4;
		}
		else if (TypeText == "MAT4")
		{
			Accessor.ComponentCount = 16;
		}
		else
		{
			return FStatus::Failure(At(Path, fmt::format("accessor type '{}' is not supported", TypeText)));
		}
		// Absent leaves the flag false. Numbers such as 1 are refused rather than read as true.
		if (const FJson* Normalized = Find(Element, "normalized"))
		{
			if (!Normalized->is_boolean())
			{
				return FStatus::Failure(At(Path, "normalized must be true or false"));
			}
			Accessor.bNormalized = Normalized->get<bool>();
		}
		Accessors.push_back(Accessor);
	}
	return FStatus::Success();
}
} // namespace KorvoGltf
