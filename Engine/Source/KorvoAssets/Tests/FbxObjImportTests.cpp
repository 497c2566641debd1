/*
 * Writes small OBJ and FBX models as text into a temporary folder, loads them with
 * LoadFbxObjModelFromFile and checks the resulting meshes, materials, images, warnings and error
 * messages. Both generators describe the same unit cube from (0, 0, 0) to (1, 1, 1), so a test can
 * predict its bounds, its 12 triangles and the side each triangle faces. The FBX tests vary the
 * unit, the axes and the node transform, and expect vertices already in metres and Y up.
 */
#include "KorvoAssets/FbxObjImport.h"
#include "KorvoAssets/MeshProcessing.h"
#include "KorvoTest/TempFolder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace
{
// A unit cube of six quads with one normal per face and per-face texture coordinates.
std::string MakeCubeObj(const std::string& Header, const std::string& FacePrefix = "")
{
	// Each face corner is written as position/texture/normal, counted from 1. Header goes before
	// the vertices and suits mtllib and o lines; FacePrefix goes right before the faces, so a
	// usemtl line there applies to all six.
	return Header + R"(v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 0 0 1
v 1 0 1
v 1 1 1
v 0 1 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 -1
vn 0 0 1
vn 0 -1 0
vn 0 1 0
vn -1 0 0
vn 1 0 0
)" + FacePrefix +
	       R"(f 1/1/1 4/4/1 3/3/1 2/2/1
f 5/1/2 6/2/2 7/3/2 8/4/2
f 1/1/3 2/2/3 6/3/3 5/4/3
f 4/1/4 8/4/4 7/3/4 3/2/4
f 1/1/5 5/2/5 8/3/5 4/4/5
f 2/1/6 3/4/6 7/3/6 6/2/6
)";
}

std::size_t CountTriangles(const FImportedModel& Model)
{
	std::size_t Count = 0;
	for (const FImportedMesh& Mesh : Model.Meshes)
	{
		for (const FImportedPrimitive& Primitive : Mesh.Primitives)
		{
			Count += Primitive.Mesh.Indices.size() / 3;
		}
	}
	return Count;
}

// Every triangle faces away from the cube's centre (0.5, 0.5, 0.5) after the node's transform.
void ExpectOutwardFaces(const FStaticMeshData& Mesh, glm::vec3 Centre)
{
	// Testing First + 2 rather than subtracting from the size keeps an empty index list from
	// wrapping around.
	for (std::size_t First = 0; First + 2 < Mesh.Indices.size(); First += 3)
	{
		const glm::vec3 A = Mesh.Vertices[Mesh.Indices[First]].Position;
		const glm::vec3 B = Mesh.Vertices[Mesh.Indices[First + 1]].Position;
		const glm::vec3 C = Mesh.Vertices[Mesh.Indices[First + 2]].Position;
		// For counter-clockwise corners the cross product points to the viewer's side. On the
		// cube's z = 0 face it is (0, 0, -1), and the triangle's middle lies 0.5 below the centre,
		// so the dot product is 0.5. Reversed winding would make it -0.5.
		const glm::vec3 Facing = glm::cross(B - A, C - A);
		EXPECT_GT(glm::dot(Facing, (A + B + C) / 3.0f - Centre), 0.0f) << "triangle " << First / 3;
	}
}

// Axes are given as 0 for X, 1 for Y and 2 for Z. UnitScale is the number of centimetres per file
// unit, so 1 means centimetres and 100 means metres.
std::string MakeFbx(const std::string& ModelProperties, double UnitScale, int UpAxis = 1, int FrontAxis = 2,
                    int FrontSign = 1)
{
	// Doubled braces are literal braces for fmt, and each single pair takes the next argument in
	// order. In PolygonVertexIndex the last corner of each polygon is stored as its bitwise
	// complement: 0,3,2,-2 is the quad 0, 3, 2, 1. The connections attach the model to the root,
	// and the geometry and material to the model.
	return fmt::format(R"(; FBX 7.4.0 project file
FBXHeaderExtension:  {{
	FBXHeaderVersion: 1003
	FBXVersion: 7400
}}
GlobalSettings:  {{
	Version: 1000
	Properties70:  {{
		P: "UpAxis", "int", "Integer", "",{}
		P: "UpAxisSign", "int", "Integer", "",1
		P: "FrontAxis", "int", "Integer", "",{}
		P: "FrontAxisSign", "int", "Integer", "",{}
		P: "CoordAxis", "int", "Integer", "",0
		P: "CoordAxisSign", "int", "Integer", "",1
		P: "UnitScaleFactor", "double", "Number", "",{}
	}}
}}
Objects:  {{
	Geometry: 1000, "Geometry::Box", "Mesh" {{
		Vertices: *24 {{
			a: 0,0,0,1,0,0,1,1,0,0,1,0,0,0,1,1,0,1,1,1,1,0,1,1
		}}
		PolygonVertexIndex: *24 {{
			a: 0,3,2,-2,4,5,6,-8,0,1,5,-5,3,7,6,-3,0,4,7,-4,1,2,6,-6
		}}
		GeometryVersion: 124
		LayerElementMaterial: 0 {{
			Version: 101
			Name: ""
			MappingInformationType: "AllSame"
			ReferenceInformationType: "IndexToDirect"
			Materials: *1 {{
				a: 0
			}}
		}}
		Layer: 0 {{
			Version: 100
			LayerElement:  {{
				Type: "LayerElementMaterial"
				TypedIndex: 0
			}}
		}}
	}}
	Model: 2000, "Model::Box", "Mesh" {{
		Version: 232
		Properties70:  {{
{}
		}}
	}}
	Material: 3000, "Material::Paint", "" {{
		Version: 102
		ShadingModel: "phong"
		Properties70:  {{
			P: "DiffuseColor", "Color", "", "A",0.5,0.25,1
		}}
	}}
}}
Connections:  {{
	C: "OO",2000,0
	C: "OO",1000,2000
	C: "OO",3000,2000
}}
)",
	                   UpAxis, FrontAxis, FrontSign, UnitScale, ModelProperties);
}
} // namespace

TEST(FbxObjImportTests, ExtensionsAreMatchedWithoutCase)
{
	EXPECT_TRUE(IsFbxObjModelExtension(".FBX"));
	EXPECT_TRUE(IsFbxObjModelExtension(".obj"));
	EXPECT_FALSE(IsFbxObjModelExtension(".bak"));
	// The dot is part of the extension, so the bare name does not match.
	EXPECT_FALSE(IsFbxObjModelExtension("fbx"));
}

TEST(FbxObjImportTests, AnObjCubeWithFaceNormalsKeepsItsFacesApart)
{
	FTempFolder Folder;
	const std::filesystem::path File = Folder.Write("Cube.obj", MakeCubeObj("o Cube\n"));
	std::vector<std::string> Warnings;
	const TResult<FImportedModel> Result = LoadFbxObjModelFromFile(File, &Warnings);
	ASSERT_TRUE(Result) << Result.Error;
	const FImportedModel& Model = Result.Value;
	EXPECT_TRUE(Model.Materials.empty()) << "the made-up default material is dropped";
	ASSERT_EQ(Model.Meshes.size(), 1u);
	ASSERT_EQ(Model.Meshes[0].Primitives.size(), 1u);
	const FImportedPrimitive& Primitive = Model.Meshes[0].Primitives[0];
	// -1 means no material, which is what remains once the made-up default is gone.
	EXPECT_EQ(Primitive.Material, -1);
	// Six quads become 12 triangles with 36 indices.
	EXPECT_EQ(Primitive.Mesh.Indices.size(), 36u);
	// A cube has 8 corners, but each belongs to three faces with different normals, so 8 * 3 = 24
	// vertices must remain. Merging by position alone would leave 8 and lose the hard edges.
	EXPECT_EQ(Primitive.Mesh.Vertices.size(), 24u);
	ExpectOutwardFaces(Primitive.Mesh, glm::vec3(0.5f));
	ASSERT_EQ(Model.Nodes.size(), 1u);
	EXPECT_EQ(Model.Nodes[0].Mesh, 0);
	EXPECT_EQ(Model.RootNodes, (std::vector<std::int32_t>{0}));
	EXPECT_TRUE(Warnings.empty());
	// V is flipped: the first corner's (0, 0) becomes (0, 1).
	bool bFoundFlipped = false;
	for (const FStaticVertex& Vertex : Primitive.Mesh.Vertices)
	{
		// Position (0, 0, 0) uses texture coordinate (0, 0) in all three faces that share it, so
		// one flipped match is enough to find.
		bFoundFlipped = bFoundFlipped || (Vertex.Position == glm::vec3(0, 0, 0) && Vertex.UV == glm::vec2(0, 1));
	}
	EXPECT_TRUE(bFoundFlipped);
}

TEST(FbxObjImportTests, MaterialsAndTexturesComeFromTheLibraryBesideTheModel)
{
	FTempFolder Folder;
	// Wood has both a colour and a texture, plus an opacity of 0.5. Lost is used by no face and
	// names one missing file twice, for two different maps.
	Folder.Write("Cube.mtl", "newmtl Wood\nKd 0.2 0.3 0.4\nd 0.5\nmap_Kd maps/wood.png\n"
	                         "newmtl Lost\nKd 1 0 0\nmap_Kd missing.png\nmap_Ke missing.png\n");
	Folder.Write("maps/wood.png", "PNGDATA");
	const std::filesystem::path File =
	    Folder.Write("Cube.obj", MakeCubeObj("mtllib Cube.mtl\no Cube\n", "usemtl Wood\n"));
	std::vector<std::string> Warnings;
	const TResult<FImportedModel> Result = LoadFbxObjModelFromFile(File, &Warnings);
	ASSERT_TRUE(Result) << Result.Error;
	const FImportedModel& Model = Result.Value;
	// Lost stays in the list although no face refers to it.
	ASSERT_EQ(Model.Materials.size(), 2u);
	// The order of the materials is not assumed, so Wood is looked up by name here and again for
	// its index below.
	const FImportedMaterial& Wood = Model.Materials[0].Name == "Wood" ? Model.Materials[0] : Model.Materials[1];
	// Kd 0.2 0.3 0.4 gives way to white so that it does not darken the texture, while the opacity
	// from d 0.5 stays in alpha and switches the material to blending.
	EXPECT_EQ(Wood.BaseColor, glm::vec4(1, 1, 1, 0.5f)) << "the texture carries the colour";
	EXPECT_EQ(Wood.AlphaMode, EImportedAlphaMode::Blend);
	EXPECT_EQ(Wood.Roughness, 0.6f);
	EXPECT_EQ(Wood.Metallic, 0.0f);
	ASSERT_EQ(Wood.BaseColorTexture, 0);
	// The missing texture adds a warning but no image entry, so Wood's texture index stays 0.
	ASSERT_EQ(Model.Images.size(), 1u);
	EXPECT_EQ(Model.Images[0].Name, "maps/wood.png");
	EXPECT_EQ(Model.Images[0].MimeType, "image/png");
	// The content is not a real PNG, which shows that the bytes are passed on as they are and not
	// decoded during import.
	EXPECT_EQ(std::string(Model.Images[0].Bytes.begin(), Model.Images[0].Bytes.end()), "PNGDATA");
	EXPECT_EQ(Warnings, std::vector<std::string>{"The texture 'missing.png' was not found next to the model"})
	    << "a missing texture is reported once";
	const std::int32_t WoodIndex = Model.Materials[0].Name == "Wood" ? 0 : 1;
	EXPECT_EQ(Model.Meshes[0].Primitives[0].Material, WoodIndex);
}

TEST(FbxObjImportTests, TexturesClimbingOutOfTheFolderAreFoundByTheirBaseName)
{
	FTempFolder Folder;
	// Three paths that need care: one climbs out of the folder, one is absolute with a drive
	// letter, and one names a file that exists but has no bytes.
	Folder.Write("Cube.mtl", "newmtl Wood\nmap_Kd ../maps/wood.png\nnewmtl Drive\nmap_Kd C:/maps/stone.jpg\n"
	                         "newmtl Empty\nmap_Kd empty.png\n");
	Folder.Write("wood.png", "WOOD");
	Folder.Write("stone.jpg", "STONE");
	Folder.Write("empty.png", "");
	const std::filesystem::path File = Folder.Write("Cube.obj", MakeCubeObj("mtllib Cube.mtl\n", "usemtl Wood\n"));
	std::vector<std::string> Warnings;
	const TResult<FImportedModel> Result = LoadFbxObjModelFromFile(File, &Warnings);
	ASSERT_TRUE(Result) << Result.Error;
	std::vector<std::string> Names;
	for (const FImportedImage& Image : Result.Value.Images)
	{
		Names.push_back(Image.Name + "=" + Image.MimeType);
	}
	// Sorted because the order of the images is not part of what is checked.
	std::sort(Names.begin(), Names.end());
	// The files hold plain text, so the MIME types can only come from the extensions.
	EXPECT_EQ(Names, (std::vector<std::string>{"stone.jpg=image/jpeg", "wood.png=image/png"}));
	// An empty file is reported in the same words as a missing one and produces no image.
	EXPECT_EQ(Warnings, std::vector<std::string>{"The texture 'empty.png' was not found next to the model"});
}

TEST(FbxObjImportTests, AMaterialLibraryOutsideTheFolderIsNotRead)
{
	FTempFolder Root;
	Root.Write("outside.mtl", "newmtl Secret\nKd 1 0 0\n");
	Root.Write("Models/inside.mtl", "newmtl Secret\nKd 1 0 0\n");
	// Returns -1 in each channel when no material has that name, a value no colour from these
	// files can equal. It reads Result.Value, so the caller must first check that the load
	// succeeded.
	auto SecretColour = [](const TResult<FImportedModel>& Result)
	{
		for (const FImportedMaterial& Material : Result.Value.Materials)
		{
			if (Material.Name == "Secret")
			{
				return Material.BaseColor;
			}
		}
		return glm::vec4(-1.0f);
	};
	const std::filesystem::path Inside =
	    Root.Write("Models/Inside.obj", MakeCubeObj("mtllib inside.mtl\n", "usemtl Secret\n"));
	const TResult<FImportedModel> Read = LoadFbxObjModelFromFile(Inside, nullptr);
	ASSERT_TRUE(Read) << Read.Error;
	// This half proves that the colour does arrive from a permitted library; without it, the check
	// on the outside library could pass for an unrelated reason.
	EXPECT_EQ(SecretColour(Read), glm::vec4(1, 0, 0, 1)) << "a library inside the folder is read";

	const std::filesystem::path Outside =
	    Root.Write("Models/Outside.obj", MakeCubeObj("mtllib ../outside.mtl\n", "usemtl Secret\n"));
	const TResult<FImportedModel> Refused = LoadFbxObjModelFromFile(Outside, nullptr);
	// A refused library does not stop the import: the model still loads, without that colour.
	ASSERT_TRUE(Refused) << Refused.Error;
	// Holds both when the material is absent and when it exists with some other colour.
	EXPECT_NE(SecretColour(Refused), glm::vec4(1, 0, 0, 1)) << "the outside library's colour reached the model";
}

TEST(FbxObjImportTests, FilesThatCannotBeImportedSayWhy)
{
	FTempFolder Folder;
	// Has vertices and a polyline but no faces, so it can be read and still yields no triangles.
	const std::filesystem::path Lines = Folder.Write("Lines.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nl 1 2 3\n");
	EXPECT_EQ(LoadFbxObjModelFromFile(Lines, nullptr).Error,
	          "Cannot load 'Lines.obj': The file contains no triangle meshes");
	EXPECT_EQ(LoadFbxObjModelFromFile(Folder.Get(), nullptr).Error, "'" + Folder.Get().string() + "' is not a file");
	const std::filesystem::path Cube = Folder.Write("Cube.obj", MakeCubeObj(""));
	FFbxObjImportLimits Small;
	Small.MaxFileBytes = 10;
	EXPECT_EQ(LoadFbxObjModelFromFile(Cube, nullptr, Small).Error, "'Cube.obj' is too large or cannot be read");
	FFbxObjImportLimits Triangles;
	Triangles.MaxTriangles = 12;
	// The cube has exactly 12 triangles, so a limit of 12 passes and 11 fails.
	EXPECT_TRUE(LoadFbxObjModelFromFile(Cube, nullptr, Triangles)) << "exactly at the limit";
	Triangles.MaxTriangles = 11;
	EXPECT_EQ(LoadFbxObjModelFromFile(Cube, nullptr, Triangles).Error,
	          "Cannot load 'Cube.obj': The model has more than 11 triangles");
	const std::filesystem::path Garbage = Folder.Write("Garbage.fbx", "not a model at all");
	const TResult<FImportedModel> Refused = LoadFbxObjModelFromFile(Garbage, nullptr);
	EXPECT_FALSE(Refused);
	// rfind with position 0 tests for a prefix. The rest of the message is left open and printed
	// on failure.
	EXPECT_EQ(Refused.Error.rfind("Cannot read 'Garbage.fbx': ", 0), 0u) << Refused.Error;
}

TEST(FbxObjImportTests, FbxNodesAreBakedIntoWorldSpaceInMetres)
{
	FTempFolder Folder;
	// Centimetre units (the FBX default): the 1-unit box is 1 cm, then moved by 200 units.
	const std::filesystem::path File =
	    Folder.Write("Box.fbx", MakeFbx(R"(			P: "Lcl Translation", "Lcl Translation", "", "A",200,0,0)", 1.0));
	const TResult<FImportedModel> Result = LoadFbxObjModelFromFile(File, nullptr);
	ASSERT_TRUE(Result) << Result.Error;
	const FImportedModel& Model = Result.Value;
	ASSERT_EQ(Model.Meshes.size(), 1u);
	EXPECT_EQ(Model.Meshes[0].Name, "Box");
	ASSERT_EQ(Model.Materials.size(), 1u);
	EXPECT_EQ(Model.Materials[0].Name, "Paint");
	EXPECT_EQ(Model.Materials[0].BaseColor, glm::vec4(0.5f, 0.25f, 1, 1));
	const FImportedPrimitive& Primitive = Model.Meshes[0].Primitives[0];
	EXPECT_EQ(Primitive.Material, 0);
	const FBounds Bounds = ComputeBounds(Primitive.Mesh);
	// One file unit is 0.01 m, and the node's translation is scaled too: 200 units become 2 m, so
	// the box spans 2.00 to 2.01 in x.
	EXPECT_NEAR(Bounds.Min.x, 2.0f, 1e-5f);
	EXPECT_NEAR(Bounds.Max.x, 2.01f, 1e-5f);
	EXPECT_NEAR(Bounds.Max.y, 0.01f, 1e-5f);
	EXPECT_EQ(CountTriangles(Model), 12u);
	ExpectOutwardFaces(Primitive.Mesh, glm::vec3(2.005f, 0.005f, 0.005f));
}

TEST(FbxObjImportTests, MirroredAndFlattenedFbxNodes)
{
	FTempFolder Folder;
	const std::filesystem::path Mirrored =
	    Folder.Write("Mirrored.fbx", MakeFbx(R"(			P: "Lcl Scaling", "Lcl Scaling", "", "A",-1,1,1)", 100.0));
	const TResult<FImportedModel> Result = LoadFbxObjModelFromFile(Mirrored, nullptr);
	ASSERT_TRUE(Result) << Result.Error;
	const FStaticMeshData& Mesh = Result.Value.Meshes[0].Primitives[0].Mesh;
	const FBounds Bounds = ComputeBounds(Mesh);
	EXPECT_NEAR(Bounds.Min.x, -1.0f, 1e-5f) << "metre units keep the size";
	// A scale of -1 in x moves the box to -1..0 and also reverses the winding of each triangle.
	// The importer has to swap the corners back, or this check fails.
	ExpectOutwardFaces(Mesh, glm::vec3(-0.5f, 0.5f, 0.5f));

	const std::filesystem::path Flat =
	    Folder.Write("Flat.fbx", MakeFbx(R"(			P: "Lcl Scaling", "Lcl Scaling", "", "A",1,0,1)", 100.0));
	std::vector<std::string> Warnings;
	// A scale of 0 in y squashes the box to a plane. Its mesh is skipped, nothing else is left,
	// and the load fails; the warnings are still filled in, which tells the user the cause.
	EXPECT_EQ(LoadFbxObjModelFromFile(Flat, &Warnings).Error,
	          "Cannot load 'Flat.fbx': The file contains no triangle meshes");
	EXPECT_EQ(Warnings, std::vector<std::string>{"The mesh 'Box' has a transform that flattens it and was skipped"});
}

TEST(FbxObjImportTests, FbxAxesAreTurnedToYUp)
{
	FTempFolder Folder;
	// Z up, front -Y, in metres: the file's +Z becomes +Y and its +Y becomes -Z.
	const std::filesystem::path File = Folder.Write(
	    "ZUp.fbx", MakeFbx(R"(			P: "Lcl Translation", "Lcl Translation", "", "A",0,5,2)", 100.0, 2, 1, -1));
	const TResult<FImportedModel> Result = LoadFbxObjModelFromFile(File, nullptr);
	ASSERT_TRUE(Result) << Result.Error;
	const FStaticMeshData& Mesh = Result.Value.Meshes[0].Primitives[0].Mesh;
	const FBounds Bounds = ComputeBounds(Mesh);
	// In the file the box spans 5..6 in y and 2..3 in z. Turned upright, z becomes the height
	// 2..3, and y is negated into z as -6..-5.
	EXPECT_NEAR(Bounds.Min.y, 2.0f, 1e-5f);
	EXPECT_NEAR(Bounds.Max.y, 3.0f, 1e-5f);
	EXPECT_NEAR(Bounds.Min.z, -6.0f, 1e-5f);
	EXPECT_NEAR(Bounds.Max.z, -5.0f, 1e-5f);
	ExpectOutwardFaces(Mesh, glm::vec3(0.5f, 2.5f, -5.5f));
}
