/*
 * Covers the JSON file that keeps a model's animations beside it, from its name through writing,
 * parsing, loading and saving to merging its clips into those of the model. MakeRig supplies the
 * skeleton against which channels are resolved, while ParseClipJson and Channel build small inputs
 * around the part under test. Two kinds of trouble are kept apart: a malformed structure fails the
 * whole read with one sentence, whereas a channel without its node or a surplus event is left out
 * with a warning. The disk tests work in a temporary folder and check what is left there after
 * success and failure.
 */
#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoTest/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>

namespace
{
// Nodes: 0 Hand, 1 Arm, 2 Hand, 3 unnamed.
FAnimationRig MakeRig()
{
	FAnimationRig Rig;
	Rig.NodeNames = {"Hand", "Arm", "Hand", ""};
	// The three lists run in parallel, one entry per node. "Hand" appears twice so that a name
	// alone is ambiguous, and node 3 has no name so that it can only be reached by index. Changing
	// this rig changes the expected numbers in many tests below.
	Rig.Parents = {-1, 0, 1, -1};
	Rig.RestTransforms.resize(4);
	return Rig;
}

// Wraps one clip object in the outer file structure, so the result holds that clip at Clips[0] if
// parsing succeeds.
TResult<FParsedAnimations> ParseClipJson(const std::string& ClipJson)
{
	return ParseAnimationAsset(R"({"Clips":[)" + ClipJson + "]}", MakeRig());
}

// NodePart is pasted in front of "Path" as it stands, so it must bring its own trailing comma, as
// in "Node":"Arm", or be empty. The doubled braces are how fmt writes a literal brace. The two
// values have three numbers each, which suits Translation and Scale but not Rotation.
std::string Channel(const std::string& NodePart, const char* Path = "Translation")
{
	return fmt::format(R"({{{}"Path":"{}","Times":[0,1],"Values":[[0,0,0],[1,2,3]]}})", NodePart, Path);
}
} // namespace

TEST(AnimationSidecarTests, SidecarNamesSitBesideTheModel)
{
	EXPECT_EQ(GetAnimationSidecarName("Models/Hero.glb"), "Models/Hero.glb.kanim");
	// These names do not give a relative file path with forward slashes, so there is no place for
	// a sidecar and the answer is an empty name.
	for (const char* Name : {"builtin:cube", "brush:Box", "/abs/hero.glb", "Models\\hero.glb", ""})
	{
		EXPECT_EQ(GetAnimationSidecarName(Name), "") << Name;
	}
	const FFormatInfo& Info = GetAnimationsFormatInfo();
	EXPECT_STREQ(Info.Name, "animations");
	EXPECT_STREQ(Info.VersionKey, "Version");
	// The handwritten JSON in the other tests leaves out "Version", which this setting makes equal
	// to the current version.
	EXPECT_TRUE(Info.bMissingKeyMeansCurrent);
}

TEST(AnimationSidecarTests, WritesTheDocumentedLayoutByteForByte)
{
	FAnimationClip Wave;
	Wave.Name = "Wave";
	Wave.Duration = 2.0f;
	FAnimationChannel Move;
	Move.NodeIndex = 2;
	// 0.1f has no exact binary form. Widened to a double it prints as 0.10000000149011612, which
	// is the text expected below and reads back to the same float.
	Move.Times = {0.0f, 0.1f};
	// The 9 in the fourth component must not reach the file, because a translation has three
	// numbers. After reading, that component is 0.
	Move.Values = {glm::vec4(0, 0, 0, 9), glm::vec4(1, 2, 3, 9)};
	FAnimationChannel Turn;
	// Node 3 has no name, so it is written as "NodeIndex". Node 2 is the second "Hand", so it is
	// written by name with "Occurrence" 1, counted from zero.
	Turn.NodeIndex = 3;
	Turn.Path = EAnimationPath::Rotation;
	Turn.Interpolation = EAnimationInterpolation::Step;
	Turn.Times = {2.0f};
	Turn.Values = {glm::vec4(0, 0, 0, 1)};
	FAnimationChannel Dropped;
	// The rig has four nodes, so index 9 refers to nothing and the writer leaves this channel out;
	// two of the three channels come back.
	Dropped.NodeIndex = 9;
	Wave.Channels = {Move, Turn, Dropped};
	Wave.Notifies = {{0.5f, "Foot"}};
	// Linear is the default for a curve key and is not written, so just the second key gets an
	// "Interpolation" entry. Channels differ: they write theirs even when it is Linear.
	Wave.Curves = {
	    FAnimationCurve{"Blink", {{0, 0, ECurveInterpolation::Linear}, {1, 1, ECurveInterpolation::Smooth}}}};
	FBlendSpace Space;
	Space.Name = "Move";
	// Length, the axis name and the axis range are not set here, so the values in the expected
	// text come from the defaults of FBlendSpace. With one dimension, the sample's second
	// coordinate is not written.
	Space.Samples = {{"Wave", {0.5f, 0}}};

	const std::string Text = SerializeAnimationAsset({Wave}, {Space}, MakeRig());
	const std::string Expected =
	    "{\n"
	    "\t\"Type\": \"Animations\",\n"
	    "\t\"Version\": 1,\n"
	    "\t\"Clips\": [\n"
	    "\t\t{\n"
	    "\t\t\t\"Name\": \"Wave\",\n"
	    "\t\t\t\"Duration\": 2.0,\n"
	    "\t\t\t\"Channels\": [\n"
	    "\t\t\t\t{\n"
	    "\t\t\t\t\t\"Node\": \"Hand\",\n"
	    "\t\t\t\t\t\"Occurrence\": 1,\n"
	    "\t\t\t\t\t\"Path\": \"Translation\",\n"
	    "\t\t\t\t\t\"Interpolation\": \"Linear\",\n"
	    "\t\t\t\t\t\"Times\": [\n"
	    "\t\t\t\t\t\t0.0,\n"
	    "\t\t\t\t\t\t0.10000000149011612\n"
	    "\t\t\t\t\t],\n"
	    "\t\t\t\t\t\"Values\": [\n"
	    "\t\t\t\t\t\t[\n\t\t\t\t\t\t\t0.0,\n\t\t\t\t\t\t\t0.0,\n\t\t\t\t\t\t\t0.0\n\t\t\t\t\t\t],\n"
	    "\t\t\t\t\t\t[\n\t\t\t\t\t\t\t1.0,\n\t\t\t\t\t\t\t2.0,\n\t\t\t\t\t\t\t3.0\n\t\t\t\t\t\t]\n"
	    "\t\t\t\t\t]\n"
	    "\t\t\t\t},\n"
	    "\t\t\t\t{\n"
	    "\t\t\t\t\t\"NodeIndex\": 3,\n"
	    "\t\t\t\t\t\"Path\": \"Rotation\",\n"
	    "\t\t\t\t\t\"Interpolation\": \"Step\",\n"
	    "\t\t\t\t\t\"Times\": [\n"
	    "\t\t\t\t\t\t2.0\n"
	    "\t\t\t\t\t],\n"
	    "\t\t\t\t\t\"Values\": [\n"
	    "\t\t\t\t\t\t[\n\t\t\t\t\t\t\t0.0,\n\t\t\t\t\t\t\t0.0,\n\t\t\t\t\t\t\t0.0,\n"
	    "\t\t\t\t\t\t\t1.0\n\t\t\t\t\t\t]\n"
	    "\t\t\t\t\t]\n"
	    "\t\t\t\t}\n"
	    "\t\t\t],\n"
	    "\t\t\t\"Notifies\": [\n"
	    "\t\t\t\t{\n\t\t\t\t\t\"Time\": 0.5,\n\t\t\t\t\t\"Name\": \"Foot\"\n\t\t\t\t}\n"
	    "\t\t\t],\n"
	    "\t\t\t\"Curves\": [\n"
	    "\t\t\t\t{\n"
	    "\t\t\t\t\t\"Name\": \"Blink\",\n"
	    "\t\t\t\t\t\"Keys\": [\n"
	    "\t\t\t\t\t\t{\n\t\t\t\t\t\t\t\"Time\": 0.0,\n\t\t\t\t\t\t\t\"Value\": 0.0\n\t\t\t\t\t\t},\n"
	    "\t\t\t\t\t\t{\n\t\t\t\t\t\t\t\"Time\": 1.0,\n\t\t\t\t\t\t\t\"Value\": 1.0,\n"
	    "\t\t\t\t\t\t\t\"Interpolation\": \"Smooth\"\n\t\t\t\t\t\t}\n"
	    "\t\t\t\t\t]\n"
	    "\t\t\t\t}\n"
	    "\t\t\t]\n"
	    "\t\t}\n"
	    "\t],\n"
	    "\t\"BlendSpaces\": [\n"
	    "\t\t{\n"
	    "\t\t\t\"Name\": \"Move\",\n"
	    "\t\t\t\"Dimensions\": 1,\n"
	    "\t\t\t\"Length\": 1.0,\n"
	    "\t\t\t\"AxisX\": {\n\t\t\t\t\"Name\": \"Speed\",\n\t\t\t\t\"Min\": 0.0,\n\t\t\t\t\"Max\": 1.0\n\t\t\t},\n"
	    "\t\t\t\"Samples\": [\n"
	    "\t\t\t\t{\n\t\t\t\t\t\"Clip\": \"Wave\",\n\t\t\t\t\t\"X\": 0.5\n\t\t\t\t}\n"
	    "\t\t\t]\n"
	    "\t\t}\n"
	    "\t]\n"
	    "}\n";
	// The comparison is exact, so a change in key order, indentation, number format or the final
	// newline fails here.
	EXPECT_EQ(Text, Expected);

	const TResult<FParsedAnimations> Read = ParseAnimationAsset(Text, MakeRig());
	ASSERT_TRUE(Read) << Read.Error;
	EXPECT_TRUE(Read.Value.Warnings.empty());
	ASSERT_EQ(Read.Value.Clips.size(), 1u);
	const FAnimationClip& Back = Read.Value.Clips[0];
	ASSERT_EQ(Back.Channels.size(), 2u);
	EXPECT_EQ(Back.Channels[0].NodeIndex, 2);
	EXPECT_EQ(Back.Channels[0].Times, Move.Times);
	EXPECT_EQ(Back.Channels[0].Values[1], glm::vec4(1, 2, 3, 0));
	EXPECT_EQ(Back.Channels[1].NodeIndex, 3);
	EXPECT_EQ(Back.Channels[1].Interpolation, EAnimationInterpolation::Step);
	EXPECT_TRUE(AreAnimationNotifiesEqual(Back.Notifies, Wave.Notifies));
	EXPECT_TRUE(AreAnimationCurvesEqual(Back.Curves, Wave.Curves));
	ASSERT_EQ(Read.Value.BlendSpaces.size(), 1u);
	EXPECT_TRUE(AreBlendSpacesEqual(Read.Value.BlendSpaces[0], Space));
	// Writing what was read must give the same bytes, so loading and saving an unchanged file
	// causes no differences in it.
	EXPECT_EQ(SerializeAnimationAsset(Read.Value.Clips, Read.Value.BlendSpaces, MakeRig()), Text);
}

TEST(AnimationSidecarTests, ChannelsFindTheirNodesByNameOccurrenceOrIndex)
{
	struct FCase
	{
		std::string NodePart;
		std::int32_t Node; // -1: left out with the warning
		std::string Warning;
	};
	// A name without "Occurrence" means the first node of that name. "NodeIndex" is accepted only
	// for nodes without a name: 3 works, but 1 is refused although node 1 exists, because it is
	// called "Arm". When both are given, "Node" decides.
	const FCase Cases[] = {
	    {R"("Node":"Hand",)", 0, ""},
	    {R"("Node":"Hand","Occurrence":1,)", 2, ""},
	    {R"("Node":"Hand","Occurrence":2,)", -1, "clip 'Wave': the model has no Hand"},
	    {R"("Node":"Leg",)", -1, "clip 'Wave': the model has no Leg"},
	    {R"("NodeIndex":3,)", 3, ""},
	    {R"("NodeIndex":1,)", -1, "clip 'Wave': the model has no node 1"},
	    {R"("NodeIndex":-1,)", -1, "clip 'Wave': the model has no node -1"},
	    {R"("NodeIndex":99,)", -1, "clip 'Wave': the model has no node 99"},
	    {R"("Node":"Arm","NodeIndex":3,)", 1, ""},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<FParsedAnimations> Read =
		    ParseClipJson(R"({"Name":"Wave","Channels":[)" + Channel(Case.NodePart) + "]}");
		// An unknown node does not fail the read. The clip survives and the channel alone is
		// missing, so a sidecar still loads after its model has lost a node.
		ASSERT_TRUE(Read) << Case.NodePart << ": " << Read.Error;
		const FAnimationClip& Clip = Read.Value.Clips[0];
		if (Case.Node >= 0)
		{
			ASSERT_EQ(Clip.Channels.size(), 1u) << Case.NodePart;
			EXPECT_EQ(Clip.Channels[0].NodeIndex, Case.Node) << Case.NodePart;
			EXPECT_TRUE(Read.Value.Warnings.empty());
		}
		else
		{
			EXPECT_TRUE(Clip.Channels.empty()) << Case.NodePart;
			EXPECT_EQ(Read.Value.Warnings, std::vector<std::string>{Case.Warning});
		}
	}
}

TEST(AnimationSidecarTests, DurationsCoverKeptChannelsAndEventsAreCheckedAgainstThem)
{
	// The file claims a duration of 1, but a key at 2.5 raises it to 2.5. "Land" at 2 is kept and
	// "Foot" at 3 is skipped, which shows that events are checked after the duration has been
	// raised.
	const TResult<FParsedAnimations> Read = ParseClipJson(
	    R"({"Name":"Walk","Duration":1,"Channels":[{"Node":"Arm","Path":"Scale","Times":[0,2.5],"Values":[[1,1,1],[2,2,2]]},)"
	    R"({"Node":"Arm","Path":"Scale","Times":[],"Values":[]}],)"
	    R"("Notifies":[{"Time":3,"Name":"Foot"},{"Time":2,"Name":"Land"},{"Time":0.5,"Name":"Lift"}]})");
	ASSERT_TRUE(Read) << Read.Error;
	const FAnimationClip& Clip = Read.Value.Clips[0];
	EXPECT_EQ(Clip.Duration, 2.5f);
	EXPECT_EQ(Clip.Channels.size(), 2u) << "a channel without keys is kept";
	ASSERT_EQ(Clip.Notifies.size(), 2u);
	EXPECT_EQ(Clip.Notifies[0].Name, "Lift") << "sorted by time";
	EXPECT_EQ(Read.Value.Warnings,
	          std::vector<std::string>{
	              "clip 'Walk': event 'Foot' skipped: An event must be at a time from 0 to 2.5 seconds"});
}

TEST(AnimationSidecarTests, EventAndCurveCountsAreCapped)
{
	std::string Notifies;
	for (int Index = 0; Index < 300; ++Index)
	{
		// Times fall as the index rises, from 1.0 for E0 to 0.701 for E299, so file order is the
		// reverse of time order and the test can tell whether the cap or the sort comes first.
		Notifies += fmt::format(R"({}{{"Time":{},"Name":"E{}"}})", Index == 0 ? "" : ",", 1.0 - Index / 1000.0, Index);
	}
	std::string Curves;
	for (int Index = 0; Index < 70; ++Index)
	{
		Curves += fmt::format(R"({}{{"Name":"C{}","Keys":[{{"Time":0,"Value":1}}]}})", Index == 0 ? "" : ",", Index);
	}
	const TResult<FParsedAnimations> Read =
	    ParseClipJson(R"({"Name":"Idle","Duration":1,"Notifies":[)" + Notifies + R"(],"Curves":[)" + Curves + "]}");
	ASSERT_TRUE(Read) << Read.Error;
	const FAnimationClip& Clip = Read.Value.Clips[0];
	ASSERT_EQ(Clip.Notifies.size(), 256u);
	// E255 lies at 0.745 and is the earliest of the 256 kept. Had sorting come before the cap,
	// E299 would be in front.
	EXPECT_EQ(Clip.Notifies.front().Name, "E255") << "the first 256 in file order, then sorted";
	EXPECT_EQ(Clip.Curves.size(), 64u);
	// 300 - 256 = 44 events and 70 - 64 = 6 curves are skipped, with one warning for each. Event
	// warnings fill places 0 to 43, so the first curve warning is at 44.
	ASSERT_EQ(Read.Value.Warnings.size(), 50u);
	EXPECT_EQ(Read.Value.Warnings[0], "clip 'Idle': event 'E256' skipped: too many events");
	EXPECT_EQ(Read.Value.Warnings[44], "clip 'Idle': curve 'C64' skipped: too many curves");
}

TEST(AnimationSidecarTests, MalformedFilesFailWithOneSentence)
{
	struct FCase
	{
		std::string Text;
		std::string Error;
	};
	// Rows that start with this prefix are inside an open channel list and must close it with ]}]}
	// after their channel, or they would fail as invalid JSON instead of reaching the rule they
	// test.
	const std::string Clip = R"({"Clips":[{"Name":"Wave","Channels":[)";
	// Apart from the outermost problems, the sentences name the clip. Words are matched with their
	// case, so "animations", "rotation" and "smooth" are refused. Key times must strictly
	// increase, so [0,0] fails, and 1.0 is not a whole number for "Occurrence" because it is
	// written as a fraction. In the row with two "Idle" clips, the second also has a bad duration;
	// the repeated name is what gets reported, so that check runs first.
	const FCase Cases[] = {
	    {"[]", "The file is not a JSON object"},
	    {"", "The file is not a JSON object"},
	    {"{} // note", "The file is not a JSON object"},
	    {R"({"Type":"animations"})", "The file is not an animation file (its Type is not \"Animations\")"},
	    {R"({"Type":1})", "The file is not an animation file (its Type is not \"Animations\")"},
	    {R"({"Clips":{}})", "'Clips' must be a list"},
	    {R"({"Clips":[1]})", "Every clip must be an object"},
	    {R"({"Clips":[{"Name":""}]})", "Every clip needs a 'Name'"},
	    {R"({"Clips":[{"Name":"Idle"},{"Name":"Idle","Duration":-1}]})", "Two clips are named 'Idle'"},
	    {R"({"Clips":[{"Name":"Idle","Duration":-1}]})",
	     "Clip 'Idle': 'Duration' must be a number that is not negative"},
	    {R"({"Clips":[{"Name":"Idle","Channels":{}}]})", "Clip 'Idle': 'Channels' must be a list"},
	    {Clip + "1]}]}", "Clip 'Wave': a channel must be an object"},
	    {Clip + R"({"Node":"Arm"}]}]})",
	     "Clip 'Wave': a channel needs a 'Path' of \"Translation\", \"Rotation\" or \"Scale\""},
	    {Clip + Channel(R"("Node":"Arm",)", "rotation") + "]}]}", "Clip 'Wave': unknown channel path 'rotation'"},
	    {Clip + R"({"Node":"Arm","Path":"Scale","Interpolation":"Cubic","Times":[],"Values":[]}]}]})",
	     "Clip 'Wave': 'Interpolation' must be \"Linear\" or \"Step\""},
	    {Clip + R"({"Node":"Arm","Path":"Scale","Times":[]}]}]})",
	     "Clip 'Wave': a channel needs 'Times' and 'Values' lists"},
	    {Clip + R"({"Node":"Arm","Path":"Scale","Times":[0],"Values":[]}]}]})",
	     "Clip 'Wave': a channel has 1 times but 0 values"},
	    {Clip + R"({"Node":"Arm","Path":"Scale","Times":[0,0],"Values":[[1,1,1],[1,1,1]]}]}]})",
	     "Clip 'Wave': key times must be numbers that are not negative and increase from one key to the next"},
	    {Clip + R"({"Node":"Arm","Path":"Scale","Times":[-0.5],"Values":[[1,1,1]]}]}]})",
	     "Clip 'Wave': key times must be numbers that are not negative and increase from one key to the next"},
	    {Clip + R"({"Node":"Arm","Path":"Rotation","Times":[0],"Values":[[1,1,1]]}]}]})",
	     "Clip 'Wave': every value of a Rotation channel must be 4 numbers"},
	    {Clip + R"({"Node":"Arm","Path":"Scale","Times":[0],"Values":[[1,"x",1]]}]}]})",
	     "Clip 'Wave': a value is not a number"},
	    {Clip + Channel(R"("Node":3,)") + "]}]}", "Clip 'Wave': 'Node' must be a name written as text"},
	    {Clip + Channel(R"("Node":"Hand","Occurrence":1.0,)") + "]}]}",
	     "Clip 'Wave': 'Occurrence' must be a whole number"},
	    {Clip + Channel(R"("NodeIndex":"3",)") + "]}]}", "Clip 'Wave': 'NodeIndex' must be a whole number"},
	    {Clip + Channel("") + "]}]}", "Clip 'Wave': a channel needs a 'Node'"},
	    {R"({"Clips":[{"Name":"Idle","Notifies":{}}]})", "Clip 'Idle': 'Notifies' must be a list"},
	    {R"({"Clips":[{"Name":"Idle","Notifies":[{"Time":0}]}]})", "Clip 'Idle': an event needs a 'Name' and a 'Time'"},
	    {R"({"Clips":[{"Name":"Idle","Curves":{}}]})", "Clip 'Idle': 'Curves' must be a list"},
	    {R"({"Clips":[{"Name":"Idle","Curves":[{"Name":"C"}]}]})",
	     "Clip 'Idle': a curve needs a 'Name' and a list of 'Keys'"},
	    {R"({"Clips":[{"Name":"Idle","Curves":[{"Name":"C","Keys":[{"Time":0}]}]}]})",
	     "Clip 'Idle': curve 'C': a key needs a 'Time' and a 'Value'"},
	    {R"({"Clips":[{"Name":"Idle","Curves":[{"Name":"C","Keys":[{"Time":0,"Value":1,"Interpolation":"smooth"}]}]}]})",
	     "Clip 'Idle': curve 'C': 'Interpolation' must be Linear, Step or Smooth"},
	    {R"({"BlendSpaces":{}})", "'BlendSpaces' must be a list"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<FParsedAnimations> Read = ParseAnimationAsset(Case.Text, MakeRig());
		EXPECT_FALSE(Read) << Case.Text;
		EXPECT_EQ(Read.Error, Case.Error) << Case.Text;
	}
	// Missing lists count as empty ones, so an object with no content is a valid file that yields
	// nothing and warns about nothing.
	for (const char* Empty : {"{}", R"({"Clips":[]})"})
	{
		const TResult<FParsedAnimations> Read = ParseAnimationAsset(Empty, MakeRig());
		ASSERT_TRUE(Read) << Read.Error;
		EXPECT_TRUE(Read.Value.Clips.empty() && Read.Value.BlendSpaces.empty() && Read.Value.Warnings.empty());
	}
}

TEST(AnimationSidecarTests, LoadingAndSavingBesideTheModel)
{
	FTempFolder Content;
	const FAnimationRig Rig = MakeRig();
	// A model without a sidecar is the normal case, so loading succeeds with no clips. The same
	// holds for a folder in the sidecar's place and for a path that leaves the content folder.
	const TResult<FParsedAnimations> Missing = LoadAnimationSidecar("Models/Hero.glb", Content.Get(), Rig);
	ASSERT_TRUE(Missing) << Missing.Error;
	EXPECT_TRUE(Missing.Value.Clips.empty());
	std::filesystem::create_directories(Content.Get() / "Models" / "Folder.glb.kanim");
	EXPECT_TRUE(LoadAnimationSidecar("Models/Folder.glb", Content.Get(), Rig));
	EXPECT_TRUE(LoadAnimationSidecar("../Outside.glb", Content.Get(), Rig));

	Content.Write("Models/Broken.glb.kanim", "not json");
	// Once a file exists, its faults are reported with the sidecar's name in front of the parser's
	// sentence.
	EXPECT_EQ(LoadAnimationSidecar("Models/Broken.glb", Content.Get(), Rig).Error,
	          "Cannot use 'Models/Broken.glb.kanim': The file is not a JSON object");

	FAnimationClip Idle;
	Idle.Name = "Idle";
	Idle.Duration = 1.0f;
	ASSERT_TRUE(SaveAnimationSidecar("Models/Hero.glb", Content.Get(), {Idle}, Rig));
	const std::filesystem::path File = Content.Get() / "Models" / "Hero.glb.kanim";
	// Both calls use the form without blend spaces, so the file must hold just what the serializer
	// returns.
	EXPECT_EQ(FTempFolder::Read(File), SerializeAnimationAsset({Idle}, Rig));
	EXPECT_FALSE(HasTemporaryFileBeside(Content.Get() / "Models" / "Hero.glb.kanim"));
	const TResult<FParsedAnimations> Loaded = LoadAnimationSidecar("Models/Hero.glb", Content.Get(), Rig);
	ASSERT_TRUE(Loaded) << Loaded.Error;
	ASSERT_EQ(Loaded.Value.Clips.size(), 1u);
	EXPECT_EQ(Loaded.Value.Clips[0].Name, "Idle");

	ASSERT_TRUE(SaveAnimationSidecar("Models/Hero.glb", Content.Get(), {}, Rig));
	EXPECT_FALSE(std::filesystem::exists(File)) << "nothing to keep removes the file";
	EXPECT_TRUE(SaveAnimationSidecar("Models/Hero.glb", Content.Get(), {}, Rig)) << "and no file is no error";

	EXPECT_EQ(SaveAnimationSidecar("builtin:cube", Content.Get(), {Idle}, Rig).Error,
	          "The model 'builtin:cube' has no file to keep animations in");
	// Saving is stricter than loading: a path outside the content folder is ignored when read but
	// is an error when written, since the clips would otherwise be lost without a word.
	EXPECT_EQ(SaveAnimationSidecar("../Hero.glb", Content.Get(), {Idle}, Rig).Error,
	          "'../Hero.glb.kanim' is not a valid asset path: A URI cannot leave its folder");
}

TEST(AnimationSidecarTests, AFailedRenameKeepsTheOldFile)
{
	FTempFolder Content;
	const FAnimationRig Rig = MakeRig();
	// A folder in the target's place makes the rename fail.
	std::filesystem::create_directories(Content.Get() / "Models" / "Hero.glb.kanim" / "inside");
	FAnimationClip Idle;
	Idle.Name = "Idle";
	// The clip list must not be empty here, because saving nothing takes the path that removes the
	// file and would not try the rename.
	const FStatus Status = SaveAnimationSidecar("Models/Hero.glb", Content.Get(), {Idle}, Rig);
	EXPECT_FALSE(Status);
	// rfind with position 0 tests for a prefix. The rest of the message is left open, as the
	// reason for a failed rename is not the same on every platform.
	EXPECT_EQ(Status.Error.rfind("Cannot save 'Models/Hero.glb.kanim': ", 0), 0u) << Status.Error;
	EXPECT_TRUE(std::filesystem::is_directory(Content.Get() / "Models" / "Hero.glb.kanim" / "inside"));
	// A failed save has to clean up its own temporary file as well as leave the target alone.
	EXPECT_FALSE(HasTemporaryFileBeside(Content.Get() / "Models" / "Hero.glb.kanim"));
}

TEST(AnimationSidecarTests, MergingReplacesInPlaceAndAppends)
{
	auto Make = [](const char* Name, float Duration)
	{
		FAnimationClip Clip;
		Clip.Name = Name;
		Clip.Duration = Duration;
		return Clip;
	};
	std::vector<FAnimationClip> Model = {Make("Idle", 1), Make("Walk", 1), Make("Walk", 5)};
	// The first "Walk" takes the new duration 2 at its old place, so clip indices before the merge
	// stay valid. "Run" matches nothing and goes to the end, giving 3 + 1 = 4 clips.
	MergeAnimationClips(Model, {Make("Walk", 2), Make("Run", 3)});
	ASSERT_EQ(Model.size(), 4u);
	EXPECT_EQ(Model[0].Name, "Idle");
	EXPECT_EQ(Model[1].Duration, 2.0f);
	EXPECT_EQ(Model[2].Duration, 5.0f) << "only the first of a repeated name is replaced";
	EXPECT_EQ(Model[3].Name, "Run");
}

namespace
{
// Joins the items with commas and puts none before the first, so the result fits straight between
// JSON brackets. A count of 0 gives empty text.
std::string JoinedItems(int Count, const std::function<std::string(int)>& Item)
{
	std::string Text;
	for (int Index = 0; Index < Count; ++Index)
	{
		Text += (Index ? "," : "") + Item(Index);
	}
	return Text;
}
} // namespace

TEST(AnimationSidecarTests, HostileSidecarsAreAnsweredWithTheirSentence)
{
	const FTempFolder Content;
	const FAnimationRig Rig = MakeRig();
	const auto Clip = [](int Index)
	{
		return R"({"Name":"Clip)" + std::to_string(Index) + "\"}";
	};
	const auto Space = [](int Index)
	{
		return R"({"Name":"Space)" + std::to_string(Index) + "\"}";
	};
	const auto Key = [](int Index)
	{
		return "\"k" + std::to_string(Index) + "\":0";
	};
	struct FCase
	{
		const char* Model;
		std::string Text;
		std::string Message;
	};
	// The repeated name matches the last of 80000, so comparing each name with all earlier ones
	// would take about 3.2 billion comparisons. In the third row 100000 unknown keys are passed
	// over and the bad "Clips" is still found. The 100000 open brackets must end in the ordinary
	// sentence, where a parser that recursed once per level could run out of stack.
	const FCase Cases[] = {
	    {"ManyClips.glb", R"({"Clips":[)" + JoinedItems(80000, Clip) + R"(,{"Name":"Clip79999"}]})",
	     "Cannot use 'ManyClips.glb.kanim': Two clips are named 'Clip79999'"},
	    {"ManySpaces.glb", R"({"BlendSpaces":[)" + JoinedItems(80000, Space) + R"(,{"Name":"Space79999"}]})",
	     "Cannot use 'ManySpaces.glb.kanim': Two blend spaces are named 'Space79999'"},
	    {"ManyKeys.glb", "{" + JoinedItems(100000, Key) + R"(,"Clips":5})",
	     "Cannot use 'ManyKeys.glb.kanim': 'Clips' must be a list"},
	    {"Deep.glb", std::string(100000, '['), "Cannot use 'Deep.glb.kanim': The file is not a JSON object"},
	};
	for (const FCase& Case : Cases)
	{
		Content.Write(std::string(Case.Model) + ".kanim", Case.Text);
		EXPECT_EQ(LoadAnimationSidecar(Case.Model, Content.Get(), Rig).Error, Case.Message) << Case.Model;
	}
	const std::filesystem::path Huge = Content.Write("Huge.glb.kanim", "");
	// Growing the file to one byte over the limit avoids building the text in memory. The content
	// is not JSON either, so getting the size sentence shows that the size is checked before
	// parsing.
	std::filesystem::resize_file(Huge, MaxAnimationSidecarBytes + 1);
	EXPECT_EQ(LoadAnimationSidecar("Huge.glb", Content.Get(), Rig).Error,
	          fmt::format("Cannot use 'Huge.glb.kanim': The file is larger than the limit of {} bytes",
	                      MaxAnimationSidecarBytes));
}
