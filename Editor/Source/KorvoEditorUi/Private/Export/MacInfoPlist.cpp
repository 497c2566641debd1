/*
 * Builds the text of a macOS bundle's Info.plist from a game manifest. MakeMacInfoPlist first
 * prepares the manifest's values, escaping them for XML or reducing them to an identifier word,
 * then appends key and value pairs inside a single dict. It only returns a string and touches no
 * disk.
 */
#include "KorvoEditorUi/Export/MacInfoPlist.h"

namespace
{
// Must run exactly once on each value: a second pass would escape the ampersands that the first
// one wrote. Bytes of multi-byte UTF-8 characters pass through unchanged.
std::string EscapeXml(const std::string& Text)
{
	std::string Escaped;
	Escaped.reserve(Text.size());
	for (const char Character : Text)
	{
		switch (Character)
		{
		case '&':
			Escaped += "&amp;";
			break;
		case '<':
			Escaped += "&lt;";
			break;
		case '>':
			Escaped += "&gt;";
			break;
		case '"':
			Escaped += "&quot;";
			break;
		case '\'':
			Escaped += "&apos;";
			break;
		default:
			Escaped += Character;
			break;
		}
	}
	return Escaped;
}

// Keeps ASCII letters, lowered, and digits, and drops the rest: "My Game 2!" gives "mygame2". A
// name with none of these gives "game", so the identifier never ends at its prefix.
std::string MakeIdentifierWord(const std::string& Name)
{
	std::string Word;
	for (const char Character : Name)
	{
		if (Character >= 'A' && Character <= 'Z')
		{
			Word += static_cast<char>(Character - 'A' + 'a');
		}
		else if ((Character >= 'a' && Character <= 'z') || (Character >= '0' && Character <= '9'))
		{
			Word += Character;
		}
	}
	return Word.empty() ? "game" : Word;
}
} // namespace

std::string MakeMacInfoPlist(const FGameManifest& Manifest)
{
	const std::string DisplayName = EscapeXml(Manifest.Name);
	const std::string Version = EscapeXml(Manifest.Settings.Version.empty() ? "1.0" : Manifest.Settings.Version);
	// Value goes in as ready markup, so text must be escaped and wrapped by String first, while a
	// boolean is passed as its own tag.
	const auto Entry = [](const std::string& Key, const std::string& Value)
	{
		return "\t<key>" + Key + "</key>\n\t" + Value + "\n";
	};
	const auto String = [](const std::string& Value)
	{
		return "<string>" + Value + "</string>";
	};

	std::string Text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
	                   "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
	                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
	                   "<plist version=\"1.0\">\n"
	                   "<dict>\n";
	Text += Entry("CFBundleName", String(DisplayName));
	Text += Entry("CFBundleDisplayName", String(DisplayName));
	// A plist reader undoes the escaping, so macOS looks for an executable named exactly as
	// Manifest.Name.
	Text += Entry("CFBundleExecutable", String(DisplayName));
	Text += Entry("CFBundleIdentifier", String(MacBundleIdentifierPrefix + MakeIdentifierWord(Manifest.Name)));
	Text += Entry("CFBundlePackageType", String("APPL"));
	Text += Entry("CFBundleVersion", String(Version));
	Text += Entry("CFBundleShortVersionString", String(Version));
	Text += Entry("LSMinimumSystemVersion", String("11.0"));
	Text += Entry("NSHighResolutionCapable", "<true/>");
	Text += Entry("NSPrincipalClass", String("NSApplication"));
	if (!Manifest.Settings.Company.empty())
	{
		Text += Entry("NSHumanReadableCopyright", String(EscapeXml(Manifest.Settings.Company)));
	}
	Text += "</dict>\n</plist>\n";
	return Text;
}
