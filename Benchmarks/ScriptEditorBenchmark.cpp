// Script editor costs on a 10,000-line script: what one keystroke costs the text view (the
// edit, the text's change key, the whole-text tokenize, the line starts and the coloured
// pieces of one screen of lines) and the deferred syntax check of the same script, valid and
// broken, with the fixed cost of a check on its own.

#include "KorvoEditorUi/Script/ScriptDiagnostics.h"
#include "KorvoEditorUi/Script/ScriptHighlight.h"
#include "KorvoEditorUi/Script/ScriptTokenizer.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int ScriptLines = 10'000;
constexpr std::uint32_t VisibleLines = 60;

// A game script of ten-line functions using the interface, strings, comments and numbers.
std::string MakeScript()
{
	std::string Text = "local Script = {}\n";
	int Line = 1;
	for (int Function = 0; Line + 10 < ScriptLines; ++Function)
	{
		const std::string Name = "Step" + std::to_string(Function);
		Text += "-- Moves the entity a little, part " + std::to_string(Function) + "\n";
		Text += "function Script:" + Name + "(dt)\n";
		Text += "\tlocal x = korvo.input.axis(\"A\", \"D\") * 4.5e-1\n";
		Text += "\tlocal p = korvo.get(self.entity, \"Transform\", \"Position\")\n";
		Text += "\tif korvo.input.pressed('Space') and not self.bJumping then\n";
		Text += "\t\tkorvo.physics.apply_impulse(self.entity, korvo.vec3(0, 5, 0))\n";
		Text += "\tend\n";
		Text += "\tp.x = p.x + x * dt -- [[ not a long comment ]]\n";
		Text += "\tkorvo.set(self.entity, \"Transform\", \"Position\", p)\n";
		Text += "end\n";
		Line += 10;
	}
	while (Line < ScriptLines)
	{
		Text += "\n";
		++Line;
	}
	Text += "return Script\n";
	return Text;
}

void TokenizeAndColourAfterKeystroke(benchmark::State& State)
{
	std::string Text = MakeScript();
	const std::size_t Middle = Text.size() / 2;
	std::vector<FHighlightPiece> Pieces;
	bool bInsert = true;
	for (auto _ : State)
	{
		if (bInsert)
		{
			Text.insert(Middle, 1, 'x');
		}
		else
		{
			Text.erase(Middle, 1);
		}
		bInsert = !bInsert;
		benchmark::DoNotOptimize(std::hash<std::string>{}(Text));
		const std::vector<FScriptToken> Tokens = TokenizeLua(Text);
		const std::vector<std::uint64_t> Starts = BuildLineStarts(Text);
		const std::uint32_t First = FindLineOfOffset(Starts, Middle);
		std::size_t Drawn = 0;
		for (std::uint32_t Line = First; Line < First + VisibleLines; ++Line)
		{
			CollectLinePieces(Text, Tokens, Starts, Line, Pieces);
			Drawn += Pieces.size();
		}
		benchmark::DoNotOptimize(Drawn);
	}
	State.counters["Bytes"] = static_cast<double>(Text.size());
}
BENCHMARK(TokenizeAndColourAfterKeystroke)->Unit(benchmark::kMillisecond);

void SyntaxCheck(benchmark::State& State)
{
	const std::string Text = MakeScript();
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(CheckScriptSyntax(Text, "Player"));
	}
}
BENCHMARK(SyntaxCheck)->Unit(benchmark::kMillisecond);

// What the user meets while typing: the same script with an error half way down.
void SyntaxCheckOfAScriptBrokenHalfWay(benchmark::State& State)
{
	std::string Text = MakeScript();
	const std::size_t Middle = Text.find("p.x = p.x", Text.size() / 2);
	Text.replace(Middle, 9, "p.x = = p");
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(CheckScriptSyntax(Text, "Player"));
	}
}
BENCHMARK(SyntaxCheckOfAScriptBrokenHalfWay)->Unit(benchmark::kMillisecond);

// The part of every check that does not depend on the script: making and closing the state.
void SyntaxCheckOfAnEmptyScript(benchmark::State& State)
{
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(CheckScriptSyntax("", "Player"));
	}
}
BENCHMARK(SyntaxCheckOfAnEmptyScript)->Unit(benchmark::kMillisecond);
} // namespace
