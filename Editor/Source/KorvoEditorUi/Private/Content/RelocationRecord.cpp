#include "KorvoEditorUi/Content/RelocationRecord.h"

#include "Content/ContentPaths.h"
#include "Content/HeldFolder.h"
#include "Content/MoveIndex.h"
#include "Content/ReferenceRewrite.h"
#include "Content/RelocationLock.h"
#include "Content/StandingFolders.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoEditorUi/Content/ContentNames.h"
#include "KorvoEditorUi/Project/Recovery.h"
#include "KorvoEditorUi/Session/ContentPathChange.h"
#include "KorvoGame/InstalledGame.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <unordered_set>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace ContentPaths;

constexpr std::string_view RecordFileName = ".KorvoRelocation";
constexpr std::string_view RecordHeader = "korvo-relocation 2";
// Records of this form told a finished file by its inode number, which a copy changes.
constexpr std::string_view InodeRecordHeader = "korvo-relocation 1";
constexpr std::string_view ProjectFolderPrefix = "../";

// Names made elsewhere may hold any byte but '/' and NUL; tabs and line ends would break the
// record's lines, so those (and the escape itself) are written as %XX.
std::string Escape(std::string_view Text)
{
	std::string Escaped;
	for (const char Character : Text)
	{
		const auto Byte = static_cast<unsigned char>(Character);
		if (Byte < 0x20 || Byte == 0x7F || Character == '%')
		{
			char Code[4];
			std::snprintf(Code, sizeof(Code), "%%%02X", Byte);
			Escaped += Code;
			continue;
		}
		Escaped += Character;
	}
	return Escaped;
}

bool Unescape(std::string_view Text, std::string& OutText)
{
	OutText.clear();
	for (std::size_t Index = 0; Index < Text.size(); ++Index)
	{
		if (Text[Index] != '%')
		{
			OutText += Text[Index];
			continue;
		}
		unsigned Byte = 0;
		if (Index + 2 >= Text.size() ||
		    std::from_chars(Text.data() + Index + 1, Text.data() + Index + 3, Byte, 16).ptr != Text.data() + Index + 3)
		{
			return false;
		}
		OutText += static_cast<char>(Byte);
		Index += 2;
	}
	return true;
}

std::vector<std::string_view> SplitFields(std::string_view Line)
{
	std::vector<std::string_view> Fields;
	for (std::size_t Start = 0;;)
	{
		const std::size_t Tab = Line.find('\t', Start);
		Fields.push_back(Line.substr(Start, Tab == std::string_view::npos ? std::string_view::npos : Tab - Start));
		if (Tab == std::string_view::npos)
		{
			return Fields;
		}
		Start = Tab + 1;
	}
}

// A relative path of plain names, none of them "." or "..".
bool IsPlainRelativePath(std::string_view Path)
{
	if (Path.empty() || Path.front() == '/' || Path.back() == '/')
	{
		return false;
	}
	for (std::size_t Start = 0; Start <= Path.size();)
	{
		const std::size_t Slash = std::min(Path.find('/', Start), Path.size());
		const std::string_view Part = Path.substr(Start, Slash - Start);
		if (Part.empty() || Part == "." || Part == "..")
		{
			return false;
		}
		Start = Slash + 1;
	}
	return true;
}

// The crash-recovery copy's folder as the record names it, from the Content folder.
const std::string& GetRecoveryRecordFolder()
{
	static const std::string Folder =
	    std::string(ProjectFolderPrefix) + GetRecoveryFolder({}).relative_path().generic_string() + "/";
	return Folder;
}

// Content paths as they are; the project's own files beside the Content folder as "../<name>",
// and those of the crash-recovery copy as "../.korvo/Recovery/<name>".
TResult<std::string> MakeRecordPath(const std::filesystem::path& ContentFolder, const std::filesystem::path& Path)
{
	if (Path.parent_path() == ContentFolder.parent_path() && Path.filename() != ContentFolder.filename())
	{
		return TResult<std::string>::Success(std::string(ProjectFolderPrefix) + Path.filename().string());
	}
	if (Path.parent_path() == GetRecoveryFolder(ContentFolder.parent_path()))
	{
		return TResult<std::string>::Success(GetRecoveryRecordFolder() + Path.filename().string());
	}
	const std::string Relative = Path.lexically_relative(ContentFolder).generic_string();
	if (!IsPlainRelativePath(Relative))
	{
		return TResult<std::string>::Failure("cannot record " + Path.string() +
		                                     ", which lies neither in the Content folder nor beside it");
	}
	return TResult<std::string>::Success(Relative);
}

// How a line of the record reads: a path that leaves Content, or passes through a link on its
// way, is told apart from a line that is no line of a record at all.
enum class ELine : std::uint8_t
{
	Read,
	Malformed,
	Outside,
};

ELine Worse(ELine A, ELine B)
{
	return std::max(A, B);
}

// A content path with plain names only, none of them a link: a rename never follows its own
// name, but a link left where a file or a folder of the record stands would take the next
// write, or what the record moves below it, outside.
ELine CheckContentPath(FStandingFolders& Standing, const std::string& Path)
{
	return IsPlainRelativePath(Path) && !Standing.ReachesLink(Path) ? ELine::Read : ELine::Outside;
}

// A content path the record names, and its line.
struct FNamedPath
{
	std::string Path;
	std::size_t Line = 0;
};

ELine ReadRecordPath(const std::filesystem::path& ContentFolder, FStandingFolders& Standing, std::string_view Field,
                     std::size_t Line, std::filesystem::path& OutPath, std::vector<FNamedPath>& OutNamed)
{
	std::string Text;
	if (!Unescape(Field, Text))
	{
		return ELine::Malformed;
	}
	if (Text.starts_with(GetRecoveryRecordFolder()))
	{
		// Only a file right in the recovery folder, reached through real folders alone.
		const std::string Name = Text.substr(GetRecoveryRecordFolder().size());
		const std::filesystem::path Folder = GetRecoveryFolder(ContentFolder.parent_path());
		OutPath = Folder / Name;
		const auto IsRealFolder = [](const std::filesystem::path& Path)
		{
			struct stat Status = {};
			return ::lstat(Path.c_str(), &Status) == 0 && S_ISDIR(Status.st_mode);
		};
		const bool bInside = IsPlainRelativePath(Name) && Name.find('/') == std::string::npos &&
		                     IsRealFolder(Folder.parent_path()) && IsRealFolder(Folder);
		return bInside ? ELine::Read : ELine::Outside;
	}
	if (Text.starts_with(ProjectFolderPrefix))
	{
		const std::string Name = Text.substr(ProjectFolderPrefix.size());
		OutPath = ContentFolder.parent_path() / Name;
		struct stat Status = {};
		const bool bLink = ::lstat(OutPath.c_str(), &Status) == 0 && S_ISLNK(Status.st_mode);
		return IsPlainRelativePath(Name) && Name.find('/') == std::string::npos && !bLink ? ELine::Read
		                                                                                  : ELine::Outside;
	}
	OutPath = ContentFolder / Text;
	OutNamed.push_back({Text, Line});
	return CheckContentPath(Standing, Text);
}

ELine ReadMovePath(FStandingFolders& Standing, std::string_view Field, std::size_t Line, std::string& OutPath,
                   std::vector<FNamedPath>& OutNamed)
{
	if (!Unescape(Field, OutPath))
	{
		return ELine::Malformed;
	}
	OutNamed.push_back({OutPath, Line});
	return CheckContentPath(Standing, OutPath);
}

// A path a move line takes along stands, before or after that move, where the move's other path
// says: the folders there are checked as they stand now too, so a folder the record would move
// into a link's place, or a link it would move into a folder's, is refused before anything
// moves. The line of the first path that would reach a link; 0 when none would. A path named
// on many lines is judged once, at its first.
std::size_t FindMappedLink(FStandingFolders& Standing, const FRelocationRecord& Record, const FMoveIndex& Moves,
                           const std::vector<FNamedPath>& Named)
{
	std::unordered_set<std::string_view> Judged;
	for (const FNamedPath& Path : Named)
	{
		if (!Judged.insert(Path.Path).second)
		{
			continue;
		}
		for (const bool bByOld : {true, false})
		{
			for (const std::size_t Index : Moves.FindTaking(Path.Path, bByOld))
			{
				const FContentPathChange& Change = Record.Changes[Index];
				const std::string Mapped = bByOld ? MapContentPath(Path.Path, Change.OldPath, Change.NewPath)
				                                  : MapContentPath(Path.Path, Change.NewPath, Change.OldPath);
				if (Mapped != Path.Path && CheckContentPath(Standing, Mapped) != ELine::Read)
				{
					return Path.Line;
				}
			}
		}
	}
	return 0;
}

// "<size>:<16 hex digits>"
std::string FormatDigest(const FTextDigest& Digest)
{
	char Hash[17];
	std::snprintf(Hash, sizeof(Hash), "%016llx", static_cast<unsigned long long>(Digest.Hash));
	return std::to_string(Digest.Size) + ":" + Hash;
}

bool ParseDigest(std::string_view Field, FTextDigest& OutDigest)
{
	const std::size_t Colon = Field.find(':');
	if (Colon == std::string_view::npos || Field.size() != Colon + 17)
	{
		return false;
	}
	const char* End = Field.data() + Field.size();
	return std::from_chars(Field.data(), Field.data() + Colon, OutDigest.Size).ptr == Field.data() + Colon &&
	       std::from_chars(Field.data() + Colon + 1, End, OutDigest.Hash, 16).ptr == End;
}

// A copy beside the file under a temporary name, so the sweep at open removes one that no
// record names any more.
bool IsBesideItsFile(const std::filesystem::path& Copy, const std::filesystem::path& File)
{
	return Copy.parent_path() == File.parent_path() && IsTemporaryFileName(Copy.filename().string());
}

bool Exists(const std::filesystem::path& Path)
{
	struct stat Status = {};
	return ::lstat(Path.c_str(), &Status) == 0;
}

bool IsMoveApplied(const std::filesystem::path& ContentFolder, const FContentPathChange& Change)
{
	return !Exists(ContentFolder / Change.OldPath) && Exists(ContentFolder / Change.NewPath);
}

// Where a path of the record stands now: a path inside an item that moved moved along.
std::filesystem::path Locate(const std::filesystem::path& ContentFolder, const FRelocationRecord& Record,
                             const FMoveIndex& Moves, const std::filesystem::path& Path)
{
	const std::string Relative = Path.lexically_relative(ContentFolder).generic_string();
	const std::size_t First = Moves.FindFirstTaking(Relative);
	if (First == FMoveIndex::None)
	{
		return Path;
	}
	const FContentPathChange& Change = Record.Changes[First];
	return IsMoveApplied(ContentFolder, Change)
	           ? ContentFolder / MapContentPath(Relative, Change.OldPath, Change.NewPath)
	           : Path;
}

bool Holds(const std::filesystem::path& Path, const FTextDigest& Digest)
{
	return DigestFile(Path) == Digest;
}

// What a rewritten file holds where it stands now.
enum class EHeld : std::uint8_t
{
	NewText,
	OldText,
	Other, // neither: someone else changed it since, or removed it, and it stays as they left it
};

EHeld FindHeld(const std::filesystem::path& ContentFolder, const FRelocationRecord& Record, const FMoveIndex& Moves,
               const FRelocatedFile& File)
{
	const std::optional<FTextDigest> Digest = DigestFile(Locate(ContentFolder, Record, Moves, File.File));
	if (Digest == File.NewDigest)
	{
		return EHeld::NewText;
	}
	return Digest == File.OldDigest ? EHeld::OldText : EHeld::Other;
}

// Where a path of the record stands, reached name by name from the folder held open: Content,
// or the project's folder for the project's own files beside it and the recovery copy's.
std::error_code OpenRecordPlace(const std::filesystem::path& ContentFolder, const std::filesystem::path& Path,
                                FHeldPlace& OutPlace)
{
	const std::filesystem::path InContent = Path.lexically_relative(ContentFolder);
	const bool bBeside = InContent.empty() || *InContent.begin() == "..";
	const std::filesystem::path& RootFolder = bBeside ? ContentFolder.parent_path() : ContentFolder;
	FHeldFolder Root;
	if (const std::error_code Opened = FHeldFolder::Open(RootFolder, Root))
	{
		return Opened;
	}
	return OpenPlace(Root, Path.lexically_relative(RootFolder).generic_string(), false, OutPlace);
}

bool IsRegularEntry(const FHeldPlace& Place)
{
	struct stat Status = {};
	return GetEntryStatus(Place, Status) && S_ISREG(Status.st_mode);
}

// Only a regular file is ever removed: whatever else stands at the name is not ours. Its folder
// joins those to flush before the record goes.
void RemoveFile(const std::filesystem::path& ContentFolder, const std::filesystem::path& Path,
                std::set<std::filesystem::path>& ChangedFolders)
{
	FHeldPlace Place;
	if (!OpenRecordPlace(ContentFolder, Path, Place) && IsRegularEntry(Place) &&
	    ::unlinkat(Place.Folder.Get(), Place.Name.c_str(), 0) == 0)
	{
		ChangedFolders.insert(Path.parent_path());
	}
}

// A link never takes a file's place, nor loses its own to one: either would leave a link where
// the project's file stood, for the next save or export to read or write through.
std::error_code RenameOver(const std::filesystem::path& ContentFolder, const std::filesystem::path& From,
                           const std::filesystem::path& To)
{
	FHeldPlace Source;
	FHeldPlace Target;
	if (const std::error_code Opened = OpenRecordPlace(ContentFolder, From, Source))
	{
		return Opened;
	}
	if (const std::error_code Opened = OpenRecordPlace(ContentFolder, To, Target))
	{
		return Opened;
	}
	for (const FHeldPlace* Place : {&Source, &Target})
	{
		struct stat Status = {};
		if (GetEntryStatus(*Place, Status) && S_ISLNK(Status.st_mode))
		{
			return std::make_error_code(std::errc::too_many_symbolic_link_levels);
		}
	}
	return RenamePlace(Source, Target, true);
}

// Every folder the relocation changed is flushed first, those its moves changed and those of its
// files (flushed already as each step was made, and checked here): the record covers them until
// it goes, and stays while one did not flush. A folder no longer there moved along with its
// parent, which is flushed.
FUnflushedFolder RemoveRecord(const std::filesystem::path& ContentFolder, const FRelocationRecord& Record,
                              std::set<std::filesystem::path> ChangedFolders)
{
	// By their content paths first: a record may move a million items out of a few folders.
	std::unordered_set<std::string> MoveFolders;
	for (const FContentPathChange& Change : Record.Changes)
	{
		MoveFolders.insert(ParentOf(Change.OldPath));
		MoveFolders.insert(ParentOf(Change.NewPath));
	}
	for (const std::string& Folder : MoveFolders)
	{
		ChangedFolders.insert(Folder.empty() ? ContentFolder : ContentFolder / Folder);
	}
	for (const std::filesystem::path& Folder : ChangedFolders)
	{
		if (const std::error_code Error = SyncFolder(Folder); Error && Error != std::errc::no_such_file_or_directory)
		{
			return {Folder, Error};
		}
	}
	std::set<std::filesystem::path> Content;
	RemoveFile(ContentFolder, GetRelocationRecordPath(ContentFolder), Content);
	if (const std::error_code Error = SyncFolder(ContentFolder))
	{
		return {ContentFolder, Error};
	}
	return {};
}

FContentMovePlan MakeOneMove(const FContentPathChange& Change)
{
	FContentMovePlan Plan;
	Plan.Changes.push_back(Change);
	return Plan;
}

// Why a record cannot be read, and whether it is a file this editor could have written at all:
// what stands at its name otherwise is no record, and only removing it helps.
struct FUnread
{
	std::string Problem;
	bool bNoRecord = false;
};

// The record's bytes, read from what it was opened as: never through a link, never waiting on
// a pipe, so what is checked is what is read. Empty Problem when they were read.
FUnread ReadRecordBytes(const std::filesystem::path& Path, std::string& OutBytes)
{
	const FUnread Socket = {"is a socket, not a regular file, so it was not read.", true};
	const int Descriptor = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (Descriptor < 0)
	{
		const int Error = errno;
		// A socket is never opened: open() refuses it (ENXIO) before it could be looked at.
		struct stat Status = {};
		if (::lstat(Path.c_str(), &Status) == 0 && S_ISSOCK(Status.st_mode))
		{
			return Socket;
		}
		return Error == ELOOP ? FUnread{"is a symbolic link, not a regular file, so it was not followed.", true}
		                      : FUnread{"cannot be opened.", false};
	}
	const std::string TooLarge = "is larger than " + std::to_string(MaxRelocationRecordBytes) +
	                             " bytes, more than any move or rename writes, so it was not read.";
	struct stat Status = {};
	FUnread Unread;
	if (::fstat(Descriptor, &Status) != 0)
	{
		Unread = {"cannot be opened.", false};
	}
	else if (S_ISDIR(Status.st_mode))
	{
		Unread = {"is a folder, not a regular file.", true};
	}
	else if (S_ISFIFO(Status.st_mode))
	{
		Unread = {"is a named pipe, not a regular file, so it was not read.", true};
	}
	else if (!S_ISREG(Status.st_mode))
	{
		Unread =
		    S_ISSOCK(Status.st_mode) ? Socket : FUnread{"is a device, not a regular file, so it was not read.", true};
	}
	else if (static_cast<std::uint64_t>(Status.st_size) > MaxRelocationRecordBytes)
	{
		Unread = {TooLarge, false};
	}
	for (char Chunk[65536]; Unread.Problem.empty();)
	{
		const ssize_t Count = ::read(Descriptor, Chunk, sizeof(Chunk));
		if (Count < 0 && errno == EINTR)
		{
			continue;
		}
		if (Count < 0)
		{
			Unread = {"cannot be read.", false};
		}
		else if (Count == 0)
		{
			break;
		}
		else if (OutBytes.size() + static_cast<std::size_t>(Count) > MaxRelocationRecordBytes)
		{
			Unread = {TooLarge, false};
		}
		else
		{
			OutBytes.append(Chunk, static_cast<std::size_t>(Count));
		}
	}
	::close(Descriptor);
	return Unread;
}

// A record that cannot be read: its sentence and whether it is one at all.
struct FRecordRead
{
	FRelocationRecord Record;
	FUnread Unread;
};

FRecordRead ReadRecord(const std::filesystem::path& ContentFolder)
{
	const std::filesystem::path Path = GetRelocationRecordPath(ContentFolder);
	const auto Refuse = [](std::string Problem)
	{
		return FRecordRead{{}, {std::move(Problem), false}};
	};
	std::string Bytes;
	if (FUnread Unread = ReadRecordBytes(Path, Bytes); !Unread.Problem.empty())
	{
		return FRecordRead{{}, std::move(Unread)};
	}
	std::string_view Text = Bytes;
	const auto NextLine = [&Text](std::string_view& OutLine)
	{
		if (Text.empty())
		{
			return false;
		}
		const std::size_t End = std::min(Text.find('\n'), Text.size());
		OutLine = Text.substr(0, End);
		Text.remove_prefix(std::min(End + 1, Text.size()));
		return true;
	};
	std::string_view Line;
	if (!NextLine(Line) || Line != RecordHeader)
	{
		if (Line.ends_with('\r') && Line.substr(0, Line.size() - 1) == RecordHeader)
		{
			return Refuse("has lines that end in a carriage return and a line feed, as on Windows, where this "
			              "editor ends them in a line feed alone: a program that converts line ends (a copy, a "
			              "version control tool) changed it, so it is not trusted.");
		}
		return Refuse(Line == InodeRecordHeader ? "was written by an earlier version of the editor, which told a "
		                                          "finished file by where the disk stores it, and a copy of the "
		                                          "project moves that; this version does not trust it."
		                                        : "is not one this editor writes.");
	}
	const std::string Escapes = " a path outside the Content folder, or one through a symbolic link.";
	FRelocationRecord Record;
	std::vector<FNamedPath> Named;
	std::vector<std::size_t> MoveLines;
	FStandingFolders Standing(ContentFolder);
	for (std::size_t Number = 2; NextLine(Line); ++Number)
	{
		const std::size_t Space = Line.find(' ');
		const std::string_view Key = Line.substr(0, Space);
		const std::vector<std::string_view> Fields =
		    SplitFields(Space == std::string_view::npos ? std::string_view() : Line.substr(Space + 1));
		ELine Verdict = ELine::Malformed;
		if (Key == "verb" && Fields.size() == 1)
		{
			Verdict =
			    Fields[0].empty() || Fields[0] == "move" || Fields[0] == "rename" ? ELine::Read : ELine::Malformed;
			Record.Verb = Fields[0];
		}
		else if (Key == "item" && Fields.size() == 2)
		{
			Verdict = Unescape(Fields[0], Record.Item.OldPath) && Unescape(Fields[1], Record.Item.NewPath) &&
			                  !Record.Item.OldPath.empty()
			              ? ELine::Read
			              : ELine::Malformed;
		}
		else if (Key == "move" && Fields.size() == 2)
		{
			FContentPathChange& Change = Record.Changes.emplace_back();
			MoveLines.push_back(Number);
			Verdict = Worse(ReadMovePath(Standing, Fields[0], Number, Change.OldPath, Named),
			                ReadMovePath(Standing, Fields[1], Number, Change.NewPath, Named));
		}
		else if (Key == "file" && Fields.size() == 5)
		{
			FRelocatedFile& File = Record.Files.emplace_back();
			Verdict = Worse(Worse(ReadRecordPath(ContentFolder, Standing, Fields[0], Number, File.File, Named),
			                      ReadRecordPath(ContentFolder, Standing, Fields[1], Number, File.NewText, Named)),
			                ReadRecordPath(ContentFolder, Standing, Fields[2], Number, File.OldText, Named));
			if (Verdict == ELine::Read &&
			    !(IsBesideItsFile(File.NewText, File.File) && IsBesideItsFile(File.OldText, File.File)))
			{
				Verdict = ELine::Malformed;
			}
			if (!ParseDigest(Fields[3], File.NewDigest) || !ParseDigest(Fields[4], File.OldDigest))
			{
				Verdict = ELine::Malformed;
			}
		}
		if (Verdict == ELine::Outside)
		{
			return Refuse("names at line " + std::to_string(Number) + Escapes);
		}
		if (Verdict == ELine::Malformed)
		{
			return Refuse("cannot be read at line " + std::to_string(Number) + ".");
		}
	}
	if (Record.Item.OldPath.empty())
	{
		return Refuse("does not name what it moves.");
	}
	// The editor moves each item once and into a place of its own: a record that moves one twice,
	// or two into one place, is none it wrote, and finding where a path went would be ambiguous.
	const FMoveIndex Moves(Record.Changes);
	for (const bool bByOld : {true, false})
	{
		if (const auto [Later, Earlier] = Moves.FindRepeated(bByOld); Later != FMoveIndex::None)
		{
			return Refuse(std::string(bByOld ? "moves the same path twice" : "moves two paths to the same place") +
			              ", at lines " + std::to_string(MoveLines[Earlier]) + " and " +
			              std::to_string(MoveLines[Later]) + ", which no move or rename of this editor does.");
		}
	}
	if (const std::size_t Number = FindMappedLink(Standing, Record, Moves, Named); Number != 0)
	{
		return Refuse("names at line " + std::to_string(Number) + Escapes);
	}
	return FRecordRead{std::move(Record), {}};
}

// A rewritten file someone changed since the relocation was cut short, and the paths of the
// record it names on each side of its moves: the old ones break once it is finished, the new
// ones once it is undone.
struct FEditedFile
{
	std::size_t Index = 0;
	std::vector<std::string> OldNamed;
	std::vector<std::string> NewNamed;
};

bool IsFolder(const std::filesystem::path& Path)
{
	struct stat Status = {};
	return ::lstat(Path.c_str(), &Status) == 0 && S_ISDIR(Status.st_mode);
}

// The paths on one side of the record's moves (bOld: where they were) that a file names, found
// as the rewrite finds references: each place it would change is marked, and the path read there.
std::vector<std::string> ListNamedPaths(const std::filesystem::path& ContentFolder, const FRelocationRecord& Record,
                                        const std::filesystem::path& File, bool bOld)
{
	std::vector<std::string> Named;
	if (!DigestFile(File))
	{
		return Named;
	}
	bool bOpened = false;
	const std::string Text = ReadText(File, bOpened);
	const EReferenceFileKind Kind = FindReferenceFileKind(ContentFolder, File);
	const FSceneContentFields Fields = ListSceneContentFields();
	constexpr std::string_view Marker = "<korvo: named here>";
	for (const FContentPathChange& Change : Record.Changes)
	{
		const std::string& Path = bOld ? Change.OldPath : Change.NewPath;
		const FTextRewrite Rewrite = MakeRewrite(
		    Path, Marker, IsFolder(ContentFolder / Change.OldPath) || IsFolder(ContentFolder / Change.NewPath));
		// A text the editor cannot read as its kind (a scene the user broke) is read as a script.
		std::string Marked = RewriteFileText(Text, Rewrite, Kind, Fields);
		if (Marked == Text)
		{
			Marked = ApplyRewrite(Text, Rewrite, false);
		}
		for (std::size_t At = Marked.find(Marker); At != std::string::npos; At = Marked.find(Marker, At + 1))
		{
			const std::size_t End = std::min(Marked.find_first_of("\"'", At), Marked.size());
			const std::string Each = Path + Marked.substr(At + Marker.size(), End - At - Marker.size());
			if (std::find(Named.begin(), Named.end(), Each) == Named.end())
			{
				Named.push_back(Each);
			}
		}
	}
	return Named;
}

// "'A', 'B'"
std::string QuotePaths(const std::vector<std::string>& Paths)
{
	std::string Quoted;
	for (const std::string& Path : Paths)
	{
		Quoted += (Quoted.empty() ? "'" : ", '") + Path + "'";
	}
	return Quoted;
}

// "rename of 'Box' to 'Crates'", "move of 'Box' to 'Props/Box'", or for a rewrite alone
// "update of the references to 'Box' to name 'Crates'".
std::string NameOperation(const FRelocationRecord& Record)
{
	if (Record.Verb.empty())
	{
		return "update of the references to '" + Record.Item.OldPath + "' to name '" + Record.Item.NewPath + "'";
	}
	return Record.Verb + " of '" + Record.Item.OldPath + "' to '" + Record.Item.NewPath + "'";
}

std::string DescribeUndoProblem(const FRelocationUndo& Undo)
{
	if (!Undo.ItemsBack)
	{
		return Undo.ItemsBack.Error;
	}
	std::string Files;
	for (const FUnrestoredFile& File : Undo.Unrestored)
	{
		Files +=
		    (Files.empty() ? "" : ", ") + File.File.string() + " (its old text is in " + File.OldText.string() + ")";
	}
	return "these files do not hold their old text: " + Files;
}

// What a record that is not obeyed leaves the user to do: for what is no record at all, only
// to remove it.
std::string DescribeWayOut(const std::filesystem::path& Record, bool bNoRecord)
{
	if (bNoRecord)
	{
		return " It was left as it is, and nothing was changed; while it stands no move or rename can be made in "
		       "this Content folder. It holds no record the editor wrote: remove " +
		       Record.string() + " to go on.";
	}
	return " It was left as it is, and nothing it names was changed; while it stands no move or rename can be made "
	       "in this Content folder. To go on, check that each file its 'file' lines name holds the text it should "
	       "(the new and the old text wait beside it under the two names the line gives) and that each item of its "
	       "'move' lines stands at one of its two paths, then delete " +
	       Record.string() + ".";
}
// The relocation finished, the files in Kept left as someone changed them since (their waiting
// texts go).
FRelocationFailure FinishKeeping(const std::filesystem::path& ContentFolder, const FRelocationRecord& Record,
                                 const FMoveIndex& Moves, const FRelocationSteps& Steps,
                                 const std::set<std::size_t>& Kept)
{
	const auto Tell = [&](ERelocationStep Step, std::size_t Index)
	{
		if (Steps)
		{
			Steps(Step, Index);
		}
	};
	FRelocationFailure Failure;
	const std::string Verb = Record.Verb.empty() ? std::string("move") : Record.Verb;
	for (std::size_t Index = 0; Index < Record.Changes.size(); ++Index)
	{
		if (!IsMoveApplied(ContentFolder, Record.Changes[Index]))
		{
			Failure.Moved = ApplyContentMovePlan(ContentFolder, MakeOneMove(Record.Changes[Index]), Verb);
			if (!Failure.Moved)
			{
				return Failure;
			}
		}
		Tell(ERelocationStep::Moved, Index);
	}
	Tell(ERelocationStep::Committing, 0);
	for (std::size_t Index = 0; Index < Record.Files.size(); ++Index)
	{
		const FRelocatedFile& File = Record.Files[Index];
		const std::filesystem::path Target = Locate(ContentFolder, Record, Moves, File.File);
		if (!Kept.contains(Index) && !Holds(Target, File.NewDigest))
		{
			if (const std::error_code Renamed =
			        RenameOver(ContentFolder, Locate(ContentFolder, Record, Moves, File.NewText), Target))
			{
				Failure.File = Target;
				Failure.Error = Renamed;
				return Failure;
			}
		}
		Tell(ERelocationStep::Committed, Index);
	}
	std::set<std::filesystem::path> ChangedFolders;
	for (std::size_t Index = 0; Index < Record.Files.size(); ++Index)
	{
		RemoveFile(ContentFolder, Locate(ContentFolder, Record, Moves, Record.Files[Index].OldText), ChangedFolders);
		if (Kept.contains(Index))
		{
			RemoveFile(ContentFolder, Locate(ContentFolder, Record, Moves, Record.Files[Index].NewText),
			           ChangedFolders);
		}
		Tell(ERelocationStep::Cleared, Index);
	}
	Failure.Unflushed = RemoveRecord(ContentFolder, Record, ChangedFolders);
	return Failure;
}
FRelocationUndo UndoWith(const std::filesystem::path& ContentFolder, const FRelocationRecord& Record,
                         const FMoveIndex& Moves)
{
	// The new texts go first: an undo cut short then finds one missing and is undone again.
	std::set<std::filesystem::path> ChangedFolders;
	std::vector<EHeld> Held;
	for (const FRelocatedFile& File : Record.Files)
	{
		Held.push_back(FindHeld(ContentFolder, Record, Moves, File));
		if (Held.back() != EHeld::NewText)
		{
			RemoveFile(ContentFolder, Locate(ContentFolder, Record, Moves, File.NewText), ChangedFolders);
		}
	}
	std::vector<std::size_t> Unrestored;
	for (std::size_t Index = 0; Index < Record.Files.size(); ++Index)
	{
		const FRelocatedFile& File = Record.Files[Index];
		const std::filesystem::path OldText = Locate(ContentFolder, Record, Moves, File.OldText);
		if (Held[Index] != EHeld::NewText)
		{
			RemoveFile(ContentFolder, OldText, ChangedFolders);
		}
		else if (!Holds(OldText, File.OldDigest) ||
		         RenameOver(ContentFolder, OldText, Locate(ContentFolder, Record, Moves, File.File)))
		{
			Unrestored.push_back(Index);
		}
	}
	FRelocationUndo Undo;
	for (std::size_t Index = Record.Changes.size(); Index-- > 0;)
	{
		if (IsMoveApplied(ContentFolder, Record.Changes[Index]))
		{
			const FStatus Back = RevertContentMovePlan(ContentFolder, MakeOneMove(Record.Changes[Index]));
			if (!Back && Undo.ItemsBack)
			{
				Undo.ItemsBack = Back;
			}
		}
	}
	// Named where they stand once the items are back.
	for (const std::size_t Index : Unrestored)
	{
		const FRelocatedFile& File = Record.Files[Index];
		Undo.Unrestored.push_back(
		    {Locate(ContentFolder, Record, Moves, File.File), Locate(ContentFolder, Record, Moves, File.OldText)});
	}
	if (Undo.IsWhole())
	{
		Undo.Unflushed = RemoveRecord(ContentFolder, Record, ChangedFolders);
	}
	return Undo;
}
} // namespace

std::string DescribeUnflushed(const FUnflushedFolder& Unflushed)
{
	return "cannot flush " + Unflushed.Folder.string() + " to the disk: " + Unflushed.Error.message();
}

std::filesystem::path GetRelocationRecordPath(const std::filesystem::path& ContentFolder)
{
	return ContentFolder / RecordFileName;
}

std::optional<FTextDigest> DigestFile(const std::filesystem::path& File)
{
	struct stat Status = {};
	if (::lstat(File.c_str(), &Status) != 0 || !S_ISREG(Status.st_mode))
	{
		return std::nullopt;
	}
	const TResult<FGameFile> Described = DescribeFile(File, {});
	if (!Described)
	{
		return std::nullopt;
	}
	return FTextDigest{Described.Value.Size, Described.Value.Hash};
}

FStatus WriteRelocationRecord(const std::filesystem::path& ContentFolder, const FRelocationRecord& Record)
{
	std::string Text = std::string(RecordHeader) + "\nverb " + Record.Verb + "\nitem " + Escape(Record.Item.OldPath) +
	                   "\t" + Escape(Record.Item.NewPath) + "\n";
	for (const FContentPathChange& Change : Record.Changes)
	{
		Text += "move " + Escape(Change.OldPath) + "\t" + Escape(Change.NewPath) + "\n";
	}
	for (const FRelocatedFile& File : Record.Files)
	{
		Text += "file";
		char Separator = ' ';
		for (const std::filesystem::path* Path : {&File.File, &File.NewText, &File.OldText})
		{
			const TResult<std::string> Recorded = MakeRecordPath(ContentFolder, *Path);
			if (!Recorded)
			{
				return FStatus::Failure(Recorded.Error);
			}
			Text += Separator + Escape(Recorded.Value);
			Separator = '\t';
		}
		Text += "\t" + FormatDigest(File.NewDigest) + "\t" + FormatDigest(File.OldDigest) + "\n";
	}
	const std::filesystem::path Path = GetRelocationRecordPath(ContentFolder);
	if (Text.size() > MaxRelocationRecordBytes)
	{
		return FStatus::Failure("it rewrites too many files for its record " + Path.string() + " to hold them (" +
		                        std::to_string(Record.Files.size()) + ")");
	}
	if (const FFileWriteResult Written = WriteFileThroughTemporary(Path, Text); !Written)
	{
		return FStatus::Failure("cannot write " + Path.string() + ": " + Written.Error.message());
	}
	return FStatus::Success();
}

FRelocationFailure FinishRelocation(const std::filesystem::path& ContentFolder, const FRelocationRecord& Record,
                                    const FRelocationSteps& Steps)
{
	return FinishKeeping(ContentFolder, Record, FMoveIndex(Record.Changes), Steps, {});
}

FRelocationUndo UndoRelocation(const std::filesystem::path& ContentFolder, const FRelocationRecord& Record)
{
	return UndoWith(ContentFolder, Record, FMoveIndex(Record.Changes));
}

TResult<std::string> RecoverRelocation(const std::filesystem::path& ContentFolder,
                                       const std::function<void(const std::string&)>& Waiting)
{
	const FRelocationLock Lock = TakeRelocationLock(ContentFolder, Waiting);
	// A record cut short while it was written: nothing had moved yet. The sweep at open keeps
	// it, as no record stands beside it.
	const std::string CutShort = "." + std::string(RecordFileName) + ".";
	std::set<std::filesystem::path> Ignored;
	std::error_code Error;
	for (std::filesystem::directory_iterator Entry(ContentFolder, Error), End; !Error && Entry != End;
	     Entry.increment(Error))
	{
		const std::string Name = Entry->path().filename().string();
		if (Name.starts_with(CutShort) && IsTemporaryFileName(Name) &&
		    Name.size() == CutShort.size() + std::string_view("0123456789abcdef.tmp").size())
		{
			RemoveFile(ContentFolder, Entry->path(), Ignored);
		}
	}
	if (!Exists(GetRelocationRecordPath(ContentFolder)))
	{
		return TResult<std::string>::Success({});
	}
	const FRecordRead Record = ReadRecord(ContentFolder);
	if (!Record.Unread.Problem.empty())
	{
		const std::filesystem::path Path = GetRelocationRecordPath(ContentFolder);
		return TResult<std::string>::Failure("The record of an interrupted move or rename, " + Path.string() + ", " +
		                                     Record.Unread.Problem + DescribeWayOut(Path, Record.Unread.bNoRecord));
	}
	const std::string Operation = "An interrupted " + NameOperation(Record.Record);
	const std::string RecordStays = "; its record " + GetRelocationRecordPath(ContentFolder).string() +
	                                " stays, and the editor tries again when the project opens next.";
	const FMoveIndex Moves(Record.Record.Changes);
	// Forward only when no new text is lost: each file holds it, or holds its old text with the
	// new one waiting whole beside it, or holds neither (someone changed it since) and names none
	// of the old paths, so it stays as it is and every reference it holds is whole.
	bool bForward = true;
	std::vector<FEditedFile> Edited;
	for (std::size_t Index = 0; Index < Record.Record.Files.size(); ++Index)
	{
		const FRelocatedFile& File = Record.Record.Files[Index];
		const EHeld Held = FindHeld(ContentFolder, Record.Record, Moves, File);
		if (Held == EHeld::Other)
		{
			const std::filesystem::path Standing = Locate(ContentFolder, Record.Record, Moves, File.File);
			Edited.push_back({Index, ListNamedPaths(ContentFolder, Record.Record, Standing, true),
			                  ListNamedPaths(ContentFolder, Record.Record, Standing, false)});
			bForward = bForward && Edited.back().OldNamed.empty();
			continue;
		}
		bForward = bForward && (Held == EHeld::NewText ||
		                        (Held == EHeld::OldText &&
		                         Holds(Locate(ContentFolder, Record.Record, Moves, File.NewText), File.NewDigest)));
	}
	std::string Reason;
	if (bForward)
	{
		std::set<std::size_t> Kept;
		std::string KeptFiles;
		for (const FEditedFile& File : Edited)
		{
			Kept.insert(File.Index);
			KeptFiles += (KeptFiles.empty() ? "" : ", ") +
			             Locate(ContentFolder, Record.Record, Moves, Record.Record.Files[File.Index].File).string();
		}
		const FRelocationFailure Failure = FinishKeeping(ContentFolder, Record.Record, Moves, {}, Kept);
		if (!Failure.IsFailed() && !Failure.Unflushed.IsFlushed())
		{
			return TResult<std::string>::Failure(Operation + " was finished, but " +
			                                     DescribeUnflushed(Failure.Unflushed) + RecordStays);
		}
		if (!Failure.IsFailed())
		{
			return TResult<std::string>::Success(
			    Operation + " was finished: every reference in " + std::to_string(Record.Record.Files.size()) +
			    " rewritten files uses the new path" +
			    (Kept.empty() ? std::string()
			                  : " (" + KeptFiles + (Kept.size() == 1 ? " was" : " were") +
			                        " changed since and kept as it was found)") +
			    ".");
		}
		Reason = !Failure.Moved ? Failure.Moved.Error
		                        : "cannot write " + Failure.File.string() + ": " + Failure.Error.message();
	}
	const FRelocationUndo Undo = UndoWith(ContentFolder, Record.Record, Moves);
	const std::string NotFinished = Reason.empty() ? "" : " (it could not be finished: " + Reason + ")";
	// A file changed since keeps the change: what it names of the new paths is not there now.
	std::string Dangling;
	for (const FEditedFile& File : Edited)
	{
		if (!File.NewNamed.empty())
		{
			Dangling += (Dangling.empty() ? "" : "; ") +
			            Locate(ContentFolder, Record.Record, Moves, Record.Record.Files[File.Index].File).string() +
			            " names " + QuotePaths(File.NewNamed);
		}
	}
	if (Undo.IsWhole() && !Undo.Unflushed.IsFlushed())
	{
		return TResult<std::string>::Failure(Operation + " was undone" + NotFinished + ", but " +
		                                     DescribeUnflushed(Undo.Unflushed) + RecordStays);
	}
	if (Undo.IsWhole() && !Dangling.empty())
	{
		return TResult<std::string>::Failure(Operation + " was undone" + NotFinished +
		                                     ", but files changed since it was cut short keep those changes, "
		                                     "which name paths that are not there: " +
		                                     Dangling + ". Make the " +
		                                     (Record.Record.Verb.empty() ? std::string("move") : Record.Record.Verb) +
		                                     " again, or change those files to name what stands.");
	}
	if (Undo.IsWhole())
	{
		return TResult<std::string>::Success(Operation + " was undone: every item and every reference is as it was " +
		                                     "before" + NotFinished + ".");
	}
	return TResult<std::string>::Failure(Operation + " could not be finished or undone: " + DescribeUndoProblem(Undo) +
	                                     RecordStays);
}
