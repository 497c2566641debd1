/*
 * Returns the JSON text of a starter scene with three entities: a sun, a floor and a sky
 * environment.
 */
#include "KorvoEditorUi/Content/BlankScene.h"

std::string MakeBlankSceneText()
{
	// Rotations are quaternions with w last, as the identity [0, 0, 0, 1] shows, and the sun's has
	// length 1 to rounding. Commas are written by hand, so an entity added after the last one
	// needs a comma on the entry before it.
	return "{\n"
	       "\t\"format\": \"korvo-scene\",\n"
	       "\t\"version\": 1,\n"
	       "\t\"entities\": [\n"
	       "\t\t{ \"components\": {\n"
	       "\t\t\t\"Name\": {\"Name\": \"Sun\"},\n"
	       "\t\t\t\"Transform\": {\"Position\": [0, 5, 0], \"Rotation\": [-0.42091, 0.210455, 0.0, 0.882351], "
	       "\"Scale\": [1, 1, 1]},\n"
	       "\t\t\t\"DirectionalLight\": {\"Color\": [1.0, 0.96, 0.9], \"Intensity\": 3.5}\n"
	       "\t\t} },\n"
	       "\t\t{ \"components\": {\n"
	       "\t\t\t\"Name\": {\"Name\": \"Floor\"},\n"
	       "\t\t\t\"Transform\": {\"Position\": [0, -0.5, 0], \"Rotation\": [0, 0, 0, 1], \"Scale\": [12, 1, 12]},\n"
	       "\t\t\t\"Model\": {\"Asset\": \"builtin:cube\", \"Tint\": [0.55, 0.57, 0.6]}\n"
	       "\t\t} },\n"
	       "\t\t{ \"components\": {\n"
	       "\t\t\t\"Name\": {\"Name\": \"Environment\"},\n"
	       "\t\t\t\"Transform\": {\"Position\": [0, 0, 0], \"Rotation\": [0, 0, 0, 1], \"Scale\": [1, 1, 1]},\n"
	       "\t\t\t\"Environment\": {\"Asset\": \"builtin:sky\", \"Intensity\": 1.0, \"ShowBackground\": true}\n"
	       "\t\t} }\n"
	       "\t]\n"
	       "}\n";
}
