/*
 * Checks which files an OBJ or MTL text names, in order of first mention and each once, with
 * backslashes turned into slashes before duplicates are dropped but letter case kept.
 */
#include "KorvoEditorUi/Content/ObjMtlDependencies.h"

#include <gtest/gtest.h>

namespace
{
using FList = std::vector<std::string>;

TEST(ObjMtlDependencies, ListsMaterialLibrariesAsWritten)
{
	struct FCase
	{
		std::string Text;
		FList Expected;
	};
	// A library name runs to the end of its line, so inner spaces and a later # belong to it; only
	// outer blanks and the carriage return go.
	const FCase Cases[] = {
	    {"", {}},
	    {"# only a comment\n   \n\t\n", {}},
	    {"mtllib\n", {}},
	    {"MTLLIB my  lib.mtl   \nv 0 0 0\n", {"my  lib.mtl"}},
	    {"mtllib a.mtl # note\n", {"a.mtl # note"}},
	    {"mtllib a.mtl\r\nmtllib b.mtl\r\n", {"a.mtl", "b.mtl"}},
	    {"mtllib a.mtl\nmtllib b.mtl", {"a.mtl", "b.mtl"}},
	    {"mtllib sub\\a.mtl\nmtllib sub/a.mtl\nmtllib Sub/a.mtl\n", {"sub/a.mtl", "Sub/a.mtl"}},
	    {"usemtl a.mtl\n#mtllib hidden.mtl\n", {}},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ListObjMaterialLibraries(Case.Text), Case.Expected) << Case.Text;
	}
}

TEST(ObjMtlDependencies, ListsTexturesAfterTheirOptions)
{
	struct FCase
	{
		std::string Text;
		FList Expected;
	};
	// -s and -o take up to three numbers and stop at the first word that is none, where the name
	// starts: "1x" and "+1" do not count, "inf" does. -mm takes two words whatever they are, and
	// an unknown option is part of the name.
	const FCase Cases[] = {
	    {"map_Kd -s 1 2 3 -o 1 2 tex\\file.png\n", {"tex/file.png"}},
	    {"map_Kd -s 1 tex.png\n", {"tex.png"}},
	    {"map_Kd -mm a b\n", {}},
	    {"map_Kd -mm 0 1\n", {}},
	    {"map_Kd tex\tfile.png\n", {"tex file.png"}},
	    {"map_Kd -odd.png\n", {"-odd.png"}},
	    {"map_Kd - x.png\n", {"- x.png"}},
	    {"map_Kd -o +1 a.png\n", {"+1 a.png"}},
	    {"map_Kd -o 1x a.png\n", {"1x a.png"}},
	    {"map_Kd -s inf nan 1e3 a.png\n", {"a.png"}},
	    {"map_aat on\n", {}},
	    {"bump -bm 0.5 n.png\nBUMP N.png\nnorm n.png\n", {"n.png", "N.png"}},
	    {"map_Ka -clamp on -blendu off -type sphere a.png\r\nmap_d a.png\r\n", {"a.png"}},
	    {"Kd 1 1 1\nnewmtl wood\n", {}},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ListMtlTextures(Case.Text), Case.Expected) << Case.Text;
	}
}
} // namespace
