/*
 * Turns a screen document into a PNG or JPEG file and supplies the pictures and fonts that the
 * drawing asks for. ExportUiScreenToFile is the entry: it checks the target name, builds a
 * resource provider over the Content folder, draws to bytes in memory and then writes them out.
 * The provider's two loaders send each name through ResolveContentFile and then ReadBytes, so a
 * document names its files relative to Content. Failures travel back as results with a message for
 * the user.
 */
#include "KorvoEditorUi/Screen/UiExport.h"

#include "KorvoAssets/ImageDecoding.h"
#include "KorvoCore/FileRead.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoCore/PathText.h"

#include <system_error>

namespace
{
bool IsNameByte(char Byte)
{
	return (Byte >= 'a' && Byte <= 'z') || (Byte >= 'A' && Byte <= 'Z') || (Byte >= '0' && Byte <= '9') ||
	       Byte == '-' || Byte == '.' || Byte == '_';
}

std::string ToLower(std::string Text)
{
	for (char& Byte : Text)
	{
		if (Byte >= 'A' && Byte <= 'Z')
		{
			Byte = static_cast<char>(Byte - 'A' + 'a');
		}
	}
	return Text;
}
} // namespace

std::filesystem::path GetDefaultUiExportFolder(const std::filesystem::path& ContentDir)
{
	return ContentDir.parent_path() / "Exports" / "UI";
}

// Works byte by byte: "HUD 1/2" becomes "HUD_1_2", and a two-byte UTF-8 letter becomes two
// underscores. Leading dots are dropped afterwards, so ".." leaves nothing and falls back to
// "Screen".
std::string MakeUiExportFileName(const std::string& ScreenName, EUiImageFormat Format)
{
	std::string Name = ScreenName;
	for (char& Byte : Name)
	{
		Byte = IsNameByte(Byte) ? Byte : '_';
	}
	const std::size_t FirstKept = Name.find_first_not_of('.');
	Name = FirstKept == std::string::npos ? std::string() : Name.substr(FirstKept);
	if (Name.empty())
	{
		Name = "Screen";
	}
	return Name + "." + GetUiImageExtension(Format);
}

TResult<std::filesystem::path> ResolveContentFile(const std::filesystem::path& ContentDir, const std::string& Name)
{
	using FResult = TResult<std::filesystem::path>;
	if (FStatus Checked = CheckPathText(Name, "the path"); !Checked)
	{
		return FResult::Failure(std::move(Checked.Error));
	}
	// Normalising first folds inner steps: "a/../b.png" becomes "b.png" and passes, while
	// "a/../../b.png" becomes "../b.png" and is refused by its first element.
	const std::filesystem::path Relative = std::filesystem::path(Name).lexically_normal();
	if (Name.empty() || Relative.has_root_name() || Relative.has_root_directory() ||
	    (!Relative.empty() && *Relative.begin() == ".."))
	{
		return FResult::Failure("the path must be inside Content");
	}
	std::error_code Error;
	const std::filesystem::path Content = std::filesystem::weakly_canonical(ContentDir, Error);
	if (Error)
	{
		return FResult::Failure("the Content folder cannot be found");
	}
	// Symbolic links are followed here, so a link inside Content that points elsewhere shows its
	// real place to the comparison below.
	const std::filesystem::path Resolved = std::filesystem::weakly_canonical(Content / Relative, Error);
	const std::string Prefix = Content.string();
	const std::string Text = Resolved.string();
	// "/g/Content" is also a prefix of "/g/ContentOld/a.png". The character after the prefix must
	// be a separator, so that path is refused.
	if (Error || Text.compare(0, Prefix.size(), Prefix) != 0 ||
	    (Text.size() > Prefix.size() && Text[Prefix.size()] != '/' && Prefix.back() != '/'))
	{
		return FResult::Failure("the path leads out of Content");
	}
	return FResult::Success(Resolved);
}

TResult<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& Path, std::uint64_t MaxBytes)
{
	using FResult = TResult<std::vector<std::uint8_t>>;
	const FFileReadResult Read = ReadFileWithinLimit(Path, MaxBytes);
	if (Read.FailedStep == EFileReadStep::Missing)
	{
		return FResult::Failure("the file cannot be found");
	}
	if (Read.FailedStep == EFileReadStep::NotRegular)
	{
		return FResult::Failure("it is not a regular file");
	}
	// An empty file reads without an error but has nothing to decode, so it shares the failure of
	// the too large ones. The general check comes last, as it would swallow the cases above it.
	if (Read.FailedStep == EFileReadStep::TooLarge || (Read && Read.Bytes.empty()))
	{
		return FResult::Failure("the file is empty or too large");
	}
	if (!Read)
	{
		return FResult::Failure("the file cannot be read");
	}
	return FResult::Success(std::vector<std::uint8_t>(Read.Bytes.begin(), Read.Bytes.end()));
}

std::unique_ptr<FUiCpuResources> MakeContentUiResources(const std::filesystem::path& ContentDir)
{
	// The folder is captured by value because the loaders outlive this call inside the returned
	// object.
	auto LoadPicture = [ContentDir](const std::string& Name) -> TResult<FUiRasterImage>
	{
		const TResult<std::filesystem::path> Path = ResolveContentFile(ContentDir, Name);
		if (!Path)
		{
			return TResult<FUiRasterImage>::Failure(Path.Error);
		}
		const TResult<std::vector<std::uint8_t>> Bytes = ReadBytes(Path.Value, MaxUiExportPictureFileBytes);
		if (!Bytes)
		{
			return TResult<FUiRasterImage>::Failure(Bytes.Error);
		}
		FImageLimits Limits;
		Limits.MaxSide = 8192;
		// 8192 x 8192 x 4 is 268435456, the size of a picture with both sides at the limit and
		// four bytes per pixel.
		Limits.MaxBytes = 268435456;
		// Not const like the results before it, so that the pixels can be moved out instead of
		// copied.
		TResult<FDecodedImage> Decoded = DecodeImage(Bytes.Value, Limits);
		if (!Decoded)
		{
			return TResult<FUiRasterImage>::Failure(Decoded.Error);
		}
		return TResult<FUiRasterImage>::Success(
		    {Decoded.Value.Width, Decoded.Value.Height, std::move(Decoded.Value.Pixels)});
	};
	auto ReadFont = [ContentDir](const std::string& Name) -> TResult<std::vector<std::uint8_t>>
	{
		const TResult<std::filesystem::path> Path = ResolveContentFile(ContentDir, Name);
		if (!Path)
		{
			return TResult<std::vector<std::uint8_t>>::Failure(Path.Error);
		}
		return ReadBytes(Path.Value, MaxUiExportFontFileBytes);
	};
	return std::make_unique<FUiCpuResources>(std::move(LoadPicture), std::move(ReadFont));
}

FStatus ExportUiScreenToFile(const FUiDocument& Document, const FUiExportOptions& Options,
                             const std::filesystem::path& ContentDir, const std::filesystem::path& Target,
                             std::vector<std::string>* OutWarnings, const FUiRasterProgress& Progress)
{
	if (Target.empty() || !Target.has_filename())
	{
		return FStatus::Failure("Give the file a name");
	}
	const std::string Extension = ToLower(Target.extension().string());
	// The format decides and the name must agree: "Menu.JPG" fits Jpeg but not Png. This is
	// checked before drawing, so a wrong name costs no work.
	const bool bExtensionFits =
	    Options.Format == EUiImageFormat::Jpeg ? (Extension == ".jpg" || Extension == ".jpeg") : Extension == ".png";
	if (!bExtensionFits)
	{
		return FStatus::Failure(std::string("The file name must end with .") + GetUiImageExtension(Options.Format));
	}
	std::unique_ptr<FUiCpuResources> Resources = MakeContentUiResources(ContentDir);
	TResult<std::vector<std::uint8_t>> Bytes = ExportUiScreen(Document, Options, *Resources, Progress);
	if (!Bytes)
	{
		return Bytes.ToStatus();
	}
	if (OutWarnings != nullptr)
	{
		// Appended after what the caller already holds, and done before the write, so a failed
		// write still delivers the warnings.
		OutWarnings->insert(OutWarnings->end(), Resources->Warnings.begin(), Resources->Warnings.end());
	}
	// A view of the bytes, not a copy: Bytes must stay alive until the write returns.
	const std::string_view Data(reinterpret_cast<const char*>(Bytes.Value.data()), Bytes.Value.size());
	const FFileWriteResult Written = WriteFileThroughTemporary(Target, Data, {.ParentFolder = EParentFolder::Create});
	if (Written.FailedStep == EFileWriteStep::MakeFolder)
	{
		return FStatus::Failure("The folder cannot be made: " + Written.Error.message());
	}
	if (Written.FailedStep == EFileWriteStep::Replace)
	{
		return FStatus::Failure("The file cannot be replaced");
	}
	if (!Written)
	{
		return FStatus::Failure("The file cannot be written");
	}
	return FStatus::Success();
}
