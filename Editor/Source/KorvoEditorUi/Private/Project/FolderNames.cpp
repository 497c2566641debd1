/*
 * Helpers for folder paths typed or picked by the user: they clean up typed text, find a free name
 * for a new project and list the folders below a folder. They keep no state, and those that touch
 * the disk use the error-code overloads for their file queries.
 */
#include "KorvoEditorUi/Project/FolderNames.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace
{
bool IsSpace(char Character)
{
	// std::isspace is undefined for negative values, which a plain char can hold for non-ASCII
	// bytes.
	return std::isspace(static_cast<unsigned char>(Character)) != 0;
}

std::string ToLower(std::string Text)
{
	for (char& Character : Text)
	{
		Character = static_cast<char>(std::tolower(static_cast<unsigned char>(Character)));
	}
	return Text;
}

bool IsSeparator(char Character)
{
	return Character == '/' || Character == '\\';
}
} // namespace

std::string Trim(const std::string& Text)
{
	std::size_t Begin = 0;
	std::size_t End = Text.size();
	while (Begin < End && IsSpace(Text[Begin]))
	{
		++Begin;
	}
	while (End > Begin && IsSpace(Text[End - 1]))
	{
		--End;
	}
	return Text.substr(Begin, End - Begin);
}

std::string ExpandHomePath(const std::string& Text, const std::string& Home)
{
	std::string Typed = Trim(Text);
	// The size test keeps a lone quote from counting as both ends of a pair.
	if (Typed.size() >= 2 && (Typed.front() == '"' || Typed.front() == '\'') && Typed.back() == Typed.front())
	{
		Typed = Trim(Typed.substr(1, Typed.size() - 2));
	}
	if (Home.empty())
	{
		return Typed;
	}
	if (Typed == "~")
	{
		return Home;
	}
	if (Typed.size() >= 2 && Typed[0] == '~' && IsSeparator(Typed[1]))
	{
		// Skips a run of separators: with Home "/home/me", "~//Games" gives Rest 3 and
		// "/home/me/Games".
		std::size_t Rest = 1;
		while (Rest < Typed.size() && IsSeparator(Typed[Rest]))
		{
			++Rest;
		}
		if (Rest == Typed.size())
		{
			return Home;
		}
		return Home + (Home.back() == '/' ? "" : "/") + Typed.substr(Rest);
	}
	return Typed;
}

std::string SuggestProjectName(const std::filesystem::path& Folder, const std::string& Base)
{
	std::string Candidate = Base;
	for (int Counter = 2;; ++Counter)
	{
		std::error_code Error;
		if (!std::filesystem::exists(std::filesystem::status(Folder / Candidate, Error)))
		{
			return Candidate;
		}
		Candidate = Base + " " + std::to_string(Counter);
		// Base is tried first, then "Base 2", "Base 3" and so on. The search stops at "Base 9999",
		// which is returned without being looked up.
		if (Counter + 1 >= 10000)
		{
			return Candidate;
		}
	}
}

TResult<std::vector<std::string>> ListSubfolders(const std::filesystem::path& Folder)
{
	using FResult = TResult<std::vector<std::string>>;
	std::error_code Error;
	std::filesystem::directory_iterator Entry(Folder, std::filesystem::directory_options::skip_permission_denied,
	                                          Error);
	if (Error)
	{
		return FResult::Failure("Cannot read the folder " + Folder.string() + ": " + Error.message());
	}
	std::vector<std::string> Names;
	for (const std::filesystem::directory_iterator End; Entry != End; Entry.increment(Error))
	{
		std::error_code StatusError;
		const std::filesystem::file_status Own = Entry->symlink_status(StatusError);
		bool bFolder = std::filesystem::is_directory(Own);
		// A link, or an entry whose own type is not known, is judged by what it leads to, so a
		// link to a folder is listed too.
		if (StatusError || Own.type() == std::filesystem::file_type::unknown || std::filesystem::is_symlink(Own))
		{
			bFolder = std::filesystem::is_directory(Entry->path(), StatusError);
		}
		const std::string Name = Entry->path().filename().string();
		if (bFolder && !Name.empty() && Name.front() != '.')
		{
			Names.push_back(Name);
		}
	}
	std::sort(Names.begin(), Names.end(),
	          [](const std::string& A, const std::string& B)
	          {
		          const std::string LowerA = ToLower(A);
		          const std::string LowerB = ToLower(B);
		          // Names equal but for case fall back to an exact comparison, so "Art" comes
		          // before "art" whatever order the disk gave.
		          return LowerA != LowerB ? LowerA < LowerB : A < B;
	          });
	return FResult::Success(std::move(Names));
}
