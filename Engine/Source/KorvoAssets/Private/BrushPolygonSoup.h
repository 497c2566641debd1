#pragma once

// Collects planar polygons into one mesh: drops repeated points and degenerate polygons,
// turns each to face away from a given inside point, projects texture coordinates on the
// dominant axis plane and fans it into triangles. Finish adds tangents and hands the mesh out.

#include "KorvoAssets/ImportedModel.h"

#include <glm/vec3.hpp>

#include <vector>

class FPolygonSoup
{
public:
	// Points in boundary order; nothing is added for fewer than three distinct points or a
	// polygon without area.
	void Add(std::vector<glm::vec3> Points, const glm::vec3& Inside);
	FStaticMeshData Finish();

private:
	FStaticMeshData Mesh;
};
