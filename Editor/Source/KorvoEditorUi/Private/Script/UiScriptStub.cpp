#include "KorvoEditorUi/Script/UiScriptStub.h"

#include <regex>

namespace
{
const char* DescribeEvent(EUiEventType Event)
{
	switch (Event)
	{
	case EUiEventType::Value:
		return "moved (Event.value is the new value)";
	case EUiEventType::Toggle:
		return "switched (Event.checked is the new state)";
	default:
		return "clicked";
	}
}
} // namespace

std::string GetUiScreenScriptPath(std::string_view ScreenName)
{
	return "Scripts/" + GetUiScreenScriptName(ScreenName) + ".lua";
}

std::string MakeUiScreenScriptText(std::string_view ScreenName)
{
	std::string Text = "-- Script of the \"";
	Text.append(ScreenName);
	Text += "\" screen. A function named <Widget>_OnClick (Button), <Widget>_OnValue (Slider) or\n"
	        "-- <Widget>_OnToggle (Checkbox) gets the events of that widget: Event.widget, Event.value, "
	        "Event.checked ...\n"
	        "-- Double-click a widget in the UI Editor to add its function here.\n"
	        "local Screen = {}\n"
	        "\n"
	        "\n"
	        "return Screen\n";
	return Text;
}

FUiHandlerEdit EnsureUiHandler(std::string_view Text, std::string_view WidgetName, EUiEventType Event)
{
	const std::string Handler = MakeUiHandlerName(WidgetName, Event);
	FUiHandlerEdit Edit;
	Edit.Text = std::string(Text);

	// The handler name holds only letters, digits and "_", so it needs no escaping.
	const std::regex Definition("[.:]" + Handler + "\\s*(\\(|=)");
	std::smatch Found;
	if (std::regex_search(Edit.Text, Found, Definition))
	{
		const std::size_t Match = static_cast<std::size_t>(Found.position(0));
		const std::size_t Feed = Match == 0 ? std::string::npos : Edit.Text.rfind('\n', Match - 1);
		Edit.Cursor = Feed == std::string::npos ? 0 : Feed + 1;
		Edit.bHasHandler = true;
		return Edit;
	}

	// ECMAScript has no multiline anchors here: "^" and "$" are the ends of the whole text.
	const std::regex ReturnLine("(^|\\n)[ \\t]*return[ \\t]+([A-Za-z_][A-Za-z0-9_]*)[ \\t]*(?=\\r?(\\n|$))");
	std::size_t Insert = std::string::npos;
	std::string Table;
	for (auto Match = std::sregex_iterator(Edit.Text.begin(), Edit.Text.end(), ReturnLine);
	     Match != std::sregex_iterator(); ++Match)
	{
		Insert = static_cast<std::size_t>(Match->position(0)) + static_cast<std::size_t>(Match->length(1));
		Table = Match->str(2);
	}
	if (Insert == std::string::npos)
	{
		return Edit;
	}
	const std::string Head = "function " + Table + "." + Handler + "(Event)\n";
	const std::string Comment =
	    "\t-- \"" + std::string(WidgetName) + "\" was " + std::string(DescribeEvent(Event)) + ".\n";
	const std::string Block = Head + Comment + "\t\nend\n\n";
	const bool bNeedsSeparator = Insert >= 2 && !(Edit.Text[Insert - 1] == '\n' && Edit.Text[Insert - 2] == '\n');
	const std::string Separator = bNeedsSeparator ? "\n" : "";
	Edit.Text.insert(Insert, Separator + Block);
	Edit.Cursor = Insert + Separator.size() + Head.size() + Comment.size() + 1;
	Edit.bChanged = true;
	Edit.bHasHandler = true;
	return Edit;
}
