// The screen editor's CPU picture export on a full-HD screen of 200 widgets with text: the
// rasterising of the draw list alone (the part this editor owns), and the whole export with
// layout, tessellation and PNG encoding for comparison.

#include "KorvoEditorUi/Screen/UiRaster.h"

#include "KorvoUI/UiLayout.h"
#include "KorvoUI/UiSystem.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// 100 cards in a 10 x 10 grid, each a rounded, bordered, shadowed panel holding a caption.
FUiDocument MakeBusyScreen()
{
	FUiDocument Document = MakeUiDocument("Busy");
	Document.Root.Color = {0.08f, 0.09f, 0.12f, 1.0f};
	for (int Card = 0; Card < 100; ++Card)
	{
		const float X = static_cast<float>(Card % 10) * 190.0f + 10.0f;
		const float Y = static_cast<float>(Card / 10) * 106.0f + 10.0f;
		FUiWidget Panel =
		    MakeUiWidget(Card % 3 == 0 ? EUiWidgetType::Button : EUiWidgetType::Panel, "Card " + std::to_string(Card));
		Panel.AnchorMin = Panel.AnchorMax = {0.0f, 0.0f};
		Panel.OffsetMin = {X, Y};
		Panel.OffsetMax = {X + 176.0f, Y + 92.0f};
		Panel.Color = {0.2f, 0.3f + 0.005f * static_cast<float>(Card), 0.5f, 0.9f};
		Panel.CornerRadius = 8.0f;
		Panel.BorderWidth = 2.0f;
		Panel.Shadow = true;
		FUiWidget Caption = MakeUiWidget(EUiWidgetType::Text, "Caption " + std::to_string(Card));
		Caption.Text = "Card number " + std::to_string(Card) + " with a caption";
		Caption.FontSize = 18.0f;
		Caption.Wrap = true;
		Panel.Children.push_back(std::move(Caption));
		Document.Root.Children.push_back(std::move(Panel));
	}
	return Document;
}

void RasterizeFullHdScreen(benchmark::State& State)
{
	const FUiDocument Document = MakeBusyScreen();
	FUiCpuResources Resources({}, {});
	const FUiLayout Layout = ComputeUiLayout(Document, {1920.0f, 1080.0f});
	const FUiDrawList List = BuildUiDrawList(Document, Layout, FUiInteraction(), Resources);
	for (auto _ : State)
	{
		FUiRasterImage Image = RasterizeUiDrawList(List, 1920, 1080, {0.0f, 0.0f, 0.0f, 0.0f}, Resources);
		benchmark::DoNotOptimize(Image.Pixels.data());
	}
	State.counters["widgets"] = static_cast<double>(CountUiWidgets(Document) - 1);
	State.counters["triangles"] = static_cast<double>(List.Indices.size() / 3);
}
BENCHMARK(RasterizeFullHdScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void ExportFullHdScreenAsPng(benchmark::State& State)
{
	const FUiDocument Document = MakeBusyScreen();
	for (auto _ : State)
	{
		FUiCpuResources Resources({}, {});
		TResult<std::vector<std::uint8_t>> File =
		    ExportUiScreen(Document, {1.0f, {0.0f, 0.0f, 0.0f, 0.0f}, EUiImageFormat::Png, 90}, Resources);
		benchmark::DoNotOptimize(File.Value.data());
	}
}
BENCHMARK(ExportFullHdScreenAsPng)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
