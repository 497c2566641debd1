/*
 * Turns an FBX or OBJ file into an FImportedModel by way of Assimp. The loader checks the file,
 * reads it through an IO handler confined to the model's folder, and gives the scene to a
 * converter that serves one import. The converter handles materials first, because primitives
 * later look up their material in the table built there, then walks the node tree with accumulated
 * transforms. Those transforms are baked into the vertices, so the output nodes form a flat list
 * of roots. The triangle total and the texture cache are shared by the whole walk.
 */
#include "KorvoAssets/FbxObjImport.h"

#include "KorvoAssets/MeshProcessing.h"
#include "KorvoCore/FileRead.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <system_error>
#include <unordered_map>

namespace
{
std::string ToLower(std::string Text)
{
	// The lambda takes an unsigned char because std::tolower is undefined for negative values,
	// which the bytes of non-ASCII names can be.
	std::transform(Text.begin(), Text.end(), Text.begin(),
	               [](unsigned char Character) { return static_cast<char>(std::tolower(Character)); });
	return Text;
}

// Folder must already be absolute and normalised, as the FFolderIOSystem constructor makes it.
// With the folder /m, the path /m/a.mtl becomes a.mtl and passes, while /x/b.png becomes
// ../x/b.png and fails on its first component.
bool IsInsideFolder(const std::filesystem::path& Folder, const std::filesystem::path& Path)
{
	const std::filesystem::path Relative =
	    std::filesystem::absolute(Path).lexically_normal().lexically_relative(Folder);
	// An empty result means that the paths have no common root, such as two different drives.
	return !Relative.empty() && *Relative.begin() != ".." && !Relative.is_absolute();
}

// Every file the importer opens (the model, an OBJ's material library, an FBX's external
// references) must be a regular file inside the model's folder; anything else looks missing.
class FFolderIOSystem final : public Assimp::DefaultIOSystem
{
public:
	explicit FFolderIOSystem(std::filesystem::path InFolder)
	    : Folder(std::filesystem::absolute(InFolder).lexically_normal())
	{
	}

	bool Exists(const char* File) const override { return IsAllowed(File) && Assimp::DefaultIOSystem::Exists(File); }

	Assimp::IOStream* Open(const char* File, const char* Mode) override
	{
		// A mode containing w, a or + could create or change a file, so only plain reads such as
		// "rb" go through. A null stream tells Assimp that the file could not be opened.
		if (!IsAllowed(File) || std::string_view(Mode).find_first_of("wa+") != std::string_view::npos)
		{
			return nullptr;
		}
		return Assimp::DefaultIOSystem::Open(File, Mode);
	}

private:
	// The default system opens a file even to see whether it exists: a pipe or device would
	// hold the import in that open, or feed it without end.
	bool IsAllowed(const char* File) const
	{
		std::error_code Error;
		// The null test has to come first, since a path cannot be built from a null pointer. The
		// error_code overload makes a failed query return false instead of throwing.
		return File != nullptr && IsInsideFolder(Folder, File) && std::filesystem::is_regular_file(File, Error);
	}

	std::filesystem::path Folder;
};

// The corner's attributes as Assimp supplies them, before any transform. Corners share an output
// vertex only if all three compare equal.
struct FVertexKey
{
	aiVector3D Position;
	aiVector3D Normal;
	aiVector3D UV;

	bool operator==(const FVertexKey& Other) const
	{
		return Position == Other.Position && Normal == Other.Normal && UV == Other.UV;
	}
};

// Leaves out UV.z, which ConvertMeshes sets to zero in every key.
struct FVertexKeyHash
{
	std::size_t operator()(const FVertexKey& Key) const
	{
		std::uint64_t Hash = 0;
		for (const float Value : {Key.Position.x, Key.Position.y, Key.Position.z, Key.Normal.x, Key.Normal.y,
		                          Key.Normal.z, Key.UV.x, Key.UV.y})
		{
			std::uint32_t Bits = 0;
			std::memcpy(&Bits, &Value, sizeof(Bits));
			Hash = Hash * 0x9E3779B97F4A7C15ull + Bits;
		}
		// Folds the high bits down, because a hash table may use just the low bits to choose a
		// slot.
		return static_cast<std::size_t>(Hash ^ (Hash >> 29));
	}
};

// Geometry gathered for one material within one node. Lookup maps a source corner to its index in
// Mesh.Vertices. bHasNormals stays true only while every mesh added has normals, so a single mesh
// without them makes the whole bucket use generated ones.
struct FBucket
{
	FStaticMeshData Mesh;
	std::unordered_map<FVertexKey, std::uint32_t, FVertexKeyHash> Lookup;
	bool bHasNormals = true;
};

// glm's constructor takes its values column by column, so the translation a4, b4, c4 has to be
// passed last.
glm::mat4 ToGlm(const aiMatrix4x4& M)
{
	// Assimp matrices are row-major with the translation in the fourth column.
	return glm::mat4(M.a1, M.b1, M.c1, M.d1, M.a2, M.b2, M.c2, M.d2, M.a3, M.b3, M.c3, M.d3, M.a4, M.b4, M.c4, M.d4);
}

// Out keeps its value when the key is missing or holds another type, so callers preset it with the
// default they want.
template <typename T> bool ReadMetadata(const aiScene& Scene, const char* Key, T& Out)
{
	return Scene.mMetaData != nullptr && Scene.mMetaData->Get(Key, Out);
}

// The file's own axes and unit, turned into +X right, +Y up, +Z front in metres. OBJ files
// carry none and are taken as that already.
glm::mat4 MakeAxisConversion(const aiScene& Scene, bool bIsFbx)
{
	if (!bIsFbx)
	{
		return glm::mat4(1.0f);
	}
	std::int32_t Up = 1, UpSign = 1, Front = 2, FrontSign = 1, Coord = 0, CoordSign = 1;
	double UnitScale = 1.0;
	ReadMetadata(Scene, "UpAxis", Up);
	ReadMetadata(Scene, "UpAxisSign", UpSign);
	ReadMetadata(Scene, "FrontAxis", Front);
	ReadMetadata(Scene, "FrontAxisSign", FrontSign);
	ReadMetadata(Scene, "CoordAxis", Coord);
	ReadMetadata(Scene, "CoordAxisSign", CoordSign);
	// The metadata getter fails when the stored type differs from the requested one, so the scale
	// is tried as a double and then as a float.
	if (!ReadMetadata(Scene, "UnitScaleFactor", UnitScale))
	{
		float Single = 1.0f;
		if (ReadMetadata(Scene, "UnitScaleFactor", Single))
		{
			UnitScale = static_cast<double>(Single);
		}
	}
	const auto IsAxis = [](std::int32_t Axis)
	{
		return Axis >= 0 && Axis <= 2;
	};
	// The axes must be three different numbers from 0 to 2. With a repeated axis one column of the
	// matrix would stay zero, its determinant would be zero, and ConvertMeshes would skip every
	// mesh.
	if (!IsAxis(Up) || !IsAxis(Front) || !IsAxis(Coord) || Up == Front || Up == Coord || Front == Coord)
	{
		Up = 1;
		Front = 2;
		Coord = 0;
	}
	// FBX units are centimetres scaled by UnitScaleFactor.
	const float Metres = std::isfinite(UnitScale) && UnitScale > 0.0 ? static_cast<float>(UnitScale / 100.0) : 0.01f;
	// glm indexes by column and then row, so the file's axis is the column and the output axis the
	// row. With Up 2, Front 1 with sign -1, Coord 0 and a unit scale of 1, Metres is 0.01 and the
	// file's point (100, 200, 300) becomes (1, 3, -2).
	glm::mat4 Conversion(0.0f);
	// Rows of the conversion are the file's right, up and front directions.
	Conversion[Coord][0] = (CoordSign < 0 ? -1.0f : 1.0f) * Metres;
	Conversion[Up][1] = (UpSign < 0 ? -1.0f : 1.0f) * Metres;
	Conversion[Front][2] = (FrontSign < 0 ? -1.0f : 1.0f) * Metres;
	Conversion[3][3] = 1.0f;
	return Conversion;
}

// Builds a path below Folder from a texture name stored in the model, or returns an empty path to
// refuse it. Leading slashes, colons (as in drive letters), ".." segments and zero bytes are
// refused, while empty and "." segments are dropped. The name tex\.\wood.png gives
// Folder/tex/wood.png.
std::filesystem::path SafeTexturePath(const std::filesystem::path& Folder, std::string Name)
{
	std::replace(Name.begin(), Name.end(), '\\', '/');
	if (Name.empty() || Name.front() == '/' || Name.find(':') != std::string::npos)
	{
		return {};
	}
	std::filesystem::path Path = Folder;
	bool bAny = false;
	std::size_t Start = 0;
	while (Start <= Name.size())
	{
		// find returns npos for the last segment, and min brings that back to the name's length.
		// For "a/b" Start takes the values 0, 2 and 4, and 4 ends the loop.
		const std::size_t End = std::min(Name.find('/', Start), Name.size());
		const std::string Segment = Name.substr(Start, End - Start);
		Start = End + 1;
		if (Segment.empty() || Segment == ".")
		{
			continue;
		}
		if (Segment == ".." || Segment.find('\0') != std::string::npos)
		{
			return {};
		}
		Path /= Segment;
		bAny = true;
	}
	// A name such as "./" adds no segment and must not resolve to the folder itself.
	return bAny ? Path : std::filesystem::path();
}

// An empty file counts as a failure, so that the caller moves on to its next candidate. Bytes is
// written only on success.
bool ReadFile(const std::filesystem::path& Path, std::uint64_t MaxBytes, std::vector<std::uint8_t>& Bytes)
{
	const FFileReadResult Read = ReadFileWithinLimit(Path, MaxBytes);
	if (!Read || Read.Bytes.empty())
	{
		return false;
	}
	Bytes.assign(Read.Bytes.begin(), Read.Bytes.end());
	return true;
}

// Goes by the extension alone; anything but PNG and JPEG gets an empty type.
std::string MimeTypeOf(const std::string& Name)
{
	const std::string Extension = ToLower(std::filesystem::path(Name).extension().string());
	if (Extension == ".png")
	{
		return "image/png";
	}
	if (Extension == ".jpg" || Extension == ".jpeg")
	{
		return "image/jpeg";
	}
	return std::string();
}

// Accepts both separators on every platform, because a model may carry paths written on another
// system.
std::string BaseName(const std::string& Name)
{
	const std::size_t Slash = Name.find_last_of("/\\");
	return Slash == std::string::npos ? Name : Name.substr(Slash + 1);
}

// Keeps a reference to the scene, so the importer that owns the scene must outlive it. Run appends
// to the public members and is meant to be called once per object.
class FConverter
{
public:
	FConverter(const aiScene& InScene, std::filesystem::path InFolder, const FFbxObjImportLimits& InLimits,
	           bool bInIsFbx)
	    : Scene(InScene), Folder(std::move(InFolder)), Limits(InLimits), bIsFbx(bInIsFbx)
	{
	}

	FStatus Run()
	{
		// ConvertMeshes reads MaterialIndices; if the table were still empty, every primitive
		// would end up with material -1.
		ConvertMaterials();
		const glm::mat4 Conversion = MakeAxisConversion(Scene, bIsFbx);
		if (FStatus Status = ConvertNode(*Scene.mRootNode, Conversion); !Status)
		{
			return Status;
		}
		// A skipped or empty mesh is no error by itself, but a file that yields no mesh at all is.
		if (Model.Meshes.empty())
		{
			return FStatus::Failure("The file contains no triangle meshes");
		}
		return FStatus::Success();
	}

	std::vector<std::string> Warnings;
	FImportedModel Model;

private:
	void ConvertMaterials()
	{
		// Entries left at -1 mean no material. Skipped materials shift the numbering: if material
		// 0 is skipped, Assimp's material 1 becomes output material 0.
		MaterialIndices.assign(Scene.mNumMaterials, -1);
		for (unsigned Index = 0; Index < Scene.mNumMaterials; ++Index)
		{
			const aiMaterial& Source = *Scene.mMaterials[Index];
			// The OBJ reader makes up a material for files without one; such models have none.
			if (!bIsFbx && Source.GetName() == aiString(AI_DEFAULT_MATERIAL_NAME))
			{
				continue;
			}
			MaterialIndices[Index] = static_cast<std::int32_t>(Model.Materials.size());
			Model.Materials.push_back(ConvertMaterial(Source));
		}
	}

	FImportedMaterial ConvertMaterial(const aiMaterial& Source)
	{
		FImportedMaterial Material;
		Material.Name = Source.GetName().C_Str();
		aiColor4D Color(1, 1, 1, 1);
		// The base colour wins, the diffuse colour stands in when it is absent, and white remains
		// when neither exists.
		if (Source.Get(AI_MATKEY_BASE_COLOR, Color) != AI_SUCCESS)
		{
			aiColor3D Diffuse(1, 1, 1);
			if (Source.Get(AI_MATKEY_COLOR_DIFFUSE, Diffuse) == AI_SUCCESS)
			{
				Color = aiColor4D(Diffuse.r, Diffuse.g, Diffuse.b, 1.0f);
			}
		}
		// Opacity multiplies the alpha already in the colour, so 0.5 and 0.5 give 0.25.
		float Opacity = 1.0f;
		if (Source.Get(AI_MATKEY_OPACITY, Opacity) == AI_SUCCESS)
		{
			Color.a *= Opacity;
		}
		glm::vec4 Base(Color.r, Color.g, Color.b, Color.a);
		Material.BaseColorTexture = ResolveTexture(Source, aiTextureType_BASE_COLOR);
		if (Material.BaseColorTexture < 0)
		{
			Material.BaseColorTexture = ResolveTexture(Source, aiTextureType_DIFFUSE);
		}
		// A texture replaces the colour instead of being tinted by it, but alpha is kept so that a
		// translucent material stays translucent.
		if (Material.BaseColorTexture >= 0)
		{
			Base = glm::vec4(1.0f, 1.0f, 1.0f, Base.a);
		}
		for (int Component = 0; Component < 4; ++Component)
		{
			// std::clamp lets a NaN through, because comparisons with it are false, so NaN is
			// replaced first. Infinities clamp to 0 or 1.
			Base[Component] = std::isnan(Base[Component]) ? 1.0f : std::clamp(Base[Component], 0.0f, 1.0f);
		}
		Material.BaseColor = Base;
		// Only the factor decides this, not the texture's own alpha. The margin keeps a value such
		// as 0.9995 from turning the material into a blended one.
		if (Base.a < 0.999f)
		{
			Material.AlphaMode = EImportedAlphaMode::Blend;
		}
		// Get leaves its output alone when the property is missing, so this preset, like the one
		// for roughness below, is the default as well as the fallback for values that are not
		// finite.
		float Metallic = 0.0f;
		Source.Get(AI_MATKEY_METALLIC_FACTOR, Metallic);
		Material.Metallic = std::isfinite(Metallic) ? std::clamp(Metallic, 0.0f, 1.0f) : 0.0f;
		float Roughness = 0.6f;
		Source.Get(AI_MATKEY_ROUGHNESS_FACTOR, Roughness);
		Material.Roughness = std::isfinite(Roughness) ? std::clamp(Roughness, 0.0f, 1.0f) : 0.6f;
		aiColor3D Emission(0, 0, 0);
		if (Source.Get(AI_MATKEY_COLOR_EMISSIVE, Emission) == AI_SUCCESS)
		{
			float Factor = 1.0f;
			Source.Get(AI_MATKEY_EMISSIVE_INTENSITY, Factor);
			// The product is tested, not its factors, since two finite numbers can overflow to
			// infinity. Values above 1 are kept; negative ones are raised to 0.
			const glm::vec3 E = glm::vec3(Emission.r, Emission.g, Emission.b) * Factor;
			if (std::isfinite(E.x) && std::isfinite(E.y) && std::isfinite(E.z))
			{
				Material.Emissive = glm::max(E, glm::vec3(0.0f));
			}
		}
		Material.EmissiveTexture = ResolveTexture(Source, aiTextureType_EMISSIVE);
		// A zero factor would black out the map in a renderer that multiplies the two, so white is
		// used instead.
		if (Material.EmissiveTexture >= 0 && Material.Emissive == glm::vec3(0.0f))
		{
			Material.Emissive = glm::vec3(1.0f);
		}
		Material.NormalTexture = ResolveTexture(Source, aiTextureType_NORMALS);
		return Material;
	}

	// Returns an index into Model.Textures, or -1. Looks only at the first texture of the given
	// type and tries embedded data before files. The outcome is cached under the stored name even
	// on failure, so a texture shared by several materials is loaded, or warned about, once.
	std::int32_t ResolveTexture(const aiMaterial& Source, aiTextureType Type)
	{
		aiString PathText;
		if (Source.GetTextureCount(Type) == 0 || Source.GetTexture(Type, 0, &PathText) != AI_SUCCESS ||
		    PathText.length == 0)
		{
			return -1;
		}
		const std::string Name = PathText.C_Str();
		if (const auto Known = TextureIndices.find(Name); Known != TextureIndices.end())
		{
			return Known->second;
		}
		FImportedImage Image;
		Image.Name = Name;
		bool bFound = false;
		if (const aiTexture* Embedded = Scene.GetEmbeddedTexture(Name.c_str()); Embedded != nullptr)
		{
			// A compressed embedded texture keeps its byte count in mWidth.
			if (Embedded->mHeight == 0 && Embedded->mWidth > 0)
			{
				// pcData is declared as texels but holds an encoded image file here, hence the
				// cast. The bytes are copied because the scene is freed with its importer.
				const auto* Bytes = reinterpret_cast<const std::uint8_t*>(Embedded->pcData);
				Image.Bytes.assign(Bytes, Bytes + Embedded->mWidth);
				bFound = true;
			}
		}
		// The stored name is tried first, then its last part in the model's folder.
		// C:\art\wood.png is refused for its colon, after which wood.png is looked for beside the
		// model.
		for (const std::string& Candidate : {Name, BaseName(Name)})
		{
			if (bFound)
			{
				break;
			}
			const std::filesystem::path Path = SafeTexturePath(Folder, Candidate);
			if (!Path.empty() && ReadFile(Path, Limits.MaxTextureBytes, Image.Bytes))
			{
				Image.Name = Candidate;
				bFound = true;
			}
		}
		if (!bFound)
		{
			Warnings.push_back(fmt::format("The texture '{}' was not found next to the model", Name));
			TextureIndices[Name] = -1;
			return -1;
		}
		// An embedded name such as "*0" has no extension, so its type stays empty.
		Image.MimeType = MimeTypeOf(Image.Name);
		Model.Images.push_back(std::move(Image));
		Model.Textures.push_back(FImportedTexture{static_cast<std::int32_t>(Model.Images.size() - 1), -1});
		const auto Index = static_cast<std::int32_t>(Model.Textures.size() - 1);
		TextureIndices[Name] = Index;
		return Index;
	}

	// Walks depth first and stops at the first failure. The parent's matrix multiplies from the
	// left, so the axis conversion passed in for the root is applied last to each vertex.
	FStatus ConvertNode(const aiNode& Node, const glm::mat4& ParentWorld)
	{
		const glm::mat4 World = ParentWorld * ToGlm(Node.mTransformation);
		if (Node.mNumMeshes > 0)
		{
			if (FStatus Status = ConvertMeshes(Node, World); !Status)
			{
				return Status;
			}
		}
		for (unsigned Child = 0; Child < Node.mNumChildren; ++Child)
		{
			if (FStatus Status = ConvertNode(*Node.mChildren[Child], World); !Status)
			{
				return Status;
			}
		}
		return FStatus::Success();
	}

	// Gives at most one output mesh per node, with one primitive per material. A mesh that several
	// nodes refer to is converted again for each, since its vertices are baked with that node's
	// transform, and it counts towards the triangle limit each time.
	FStatus ConvertMeshes(const aiNode& Node, const glm::mat4& World)
	{
		const std::string NodeName = Node.mName.C_Str();
		const glm::mat3 Linear(World);
		const float Determinant = glm::determinant(Linear);
		// NormalMatrix needs an invertible matrix. The threshold is tiny because unit scaling
		// enters the determinant cubed: a scale of 0.01 alone already gives 1e-6.
		if (!std::isfinite(Determinant) || std::abs(Determinant) < 1e-20f)
		{
			Warnings.push_back(fmt::format("The mesh '{}' has a transform that flattens it and was skipped", NodeName));
			return FStatus::Success();
		}
		// The inverse transpose keeps normals perpendicular to their surface under uneven scaling.
		// It changes their length, which NormalizeNormals restores later.
		const glm::mat3 NormalMatrix = glm::transpose(glm::inverse(Linear));
		const bool bMirrors = Determinant < 0.0f;
		// One bucket per material; Assimp already splits a node's geometry by material.
		std::map<unsigned, FBucket> Buckets;
		for (unsigned MeshSlot = 0; MeshSlot < Node.mNumMeshes; ++MeshSlot)
		{
			const aiMesh& Mesh = *Scene.mMeshes[Node.mMeshes[MeshSlot]];
			if (Mesh.mNumVertices == 0 || Mesh.mNumFaces == 0)
			{
				continue;
			}
			// Creates the bucket on first use. The map is sorted, so primitives come out in rising
			// order of Assimp's material number.
			FBucket& Bucket = Buckets[Mesh.mMaterialIndex];
			Bucket.bHasNormals = Bucket.bHasNormals && Mesh.HasNormals();
			const bool bHasUVs = Mesh.HasTextureCoords(0);
			for (unsigned FaceIndex = 0; FaceIndex < Mesh.mNumFaces; ++FaceIndex)
			{
				const aiFace& Face = Mesh.mFaces[FaceIndex];
				// Drops points and lines, and keeps the unsigned subtraction below from wrapping.
				if (Face.mNumIndices < 3)
				{
					continue;
				}
				const std::uint64_t Triangles = Face.mNumIndices - 2;
				// Counted before the face's indices are written, so an oversized model stops
				// early. A total equal to the limit still passes.
				TriangleCount += Triangles;
				if (TriangleCount > Limits.MaxTriangles)
				{
					return FStatus::Failure(fmt::format("The model has more than {} triangles", Limits.MaxTriangles));
				}
				for (unsigned Triangle = 0; Triangle < Triangles; ++Triangle)
				{
					// A fan, like the triangulation of a convex polygon; Assimp has triangulated
					// everything else already.
					unsigned Corners[3] = {0, Triangle + 1, Triangle + 2};
					// Mirroring turns triangles inside out, and swapping two corners restores the
					// winding. A quad gives 0,1,2 and 0,2,3, or 0,2,1 and 0,3,2 when mirrored.
					if (bMirrors)
					{
						std::swap(Corners[1], Corners[2]);
					}
					for (const unsigned Corner : Corners)
					{
						const unsigned Vertex = Face.mIndices[Corner];
						FVertexKey Key;
						Key.Position = Mesh.mVertices[Vertex];
						Key.Normal = Mesh.HasNormals() ? Mesh.mNormals[Vertex] : aiVector3D(0, 0, 0);
						Key.UV = bHasUVs ? Mesh.mTextureCoords[0][Vertex] : aiVector3D(0, 0, 0);
						// The third coordinate is not used, so it must not split vertices that
						// otherwise match.
						Key.UV.z = 0.0f;
						// The index offered is the current vertex count, which is where a new
						// vertex will be pushed. For a known key emplace keeps the earlier entry,
						// and its index is reused.
						const auto [Entry, bInserted] =
						    Bucket.Lookup.emplace(Key, static_cast<std::uint32_t>(Bucket.Mesh.Vertices.size()));
						if (bInserted)
						{
							FStaticVertex Out;
							Out.Position =
							    glm::vec3(World * glm::vec4(Key.Position.x, Key.Position.y, Key.Position.z, 1.0f));
							if (Mesh.HasNormals())
							{
								Out.Normal = NormalMatrix * glm::vec3(Key.Normal.x, Key.Normal.y, Key.Normal.z);
							}
							if (bHasUVs)
							{
								// Flips V to put its origin at the other edge of the image: 0.25
								// becomes 0.75.
								Out.UV = glm::vec2(Key.UV.x, 1.0f - Key.UV.y);
							}
							Bucket.Mesh.Vertices.push_back(Out);
						}
						Bucket.Mesh.Indices.push_back(Entry->second);
					}
				}
			}
		}
		FImportedMesh Mesh;
		Mesh.Name = NodeName.empty() ? "Mesh" : NodeName;
		for (auto& [MaterialIndex, Bucket] : Buckets)
		{
			// A bucket can exist without triangles when all its faces had fewer than three
			// corners.
			if (Bucket.Mesh.Indices.empty())
			{
				continue;
			}
			if (Bucket.bHasNormals)
			{
				NormalizeNormals(Bucket.Mesh);
			}
			else
			{
				GenerateFlatNormals(Bucket.Mesh);
			}
			// Runs after the normals are settled and before validation, which has to see the
			// finished mesh.
			GenerateTangents(Bucket.Mesh);
			if (const FStatus Valid = ValidateStaticMesh(Bucket.Mesh); !Valid)
			{
				return FStatus::Failure(fmt::format("The mesh '{}' is not valid: {}", NodeName, Valid.Error));
			}
			FImportedPrimitive Primitive;
			Primitive.Mesh = std::move(Bucket.Mesh);
			// A material number outside the table becomes -1 instead of reading past its end.
			Primitive.Material = MaterialIndex < MaterialIndices.size() ? MaterialIndices[MaterialIndex] : -1;
			Mesh.Primitives.push_back(std::move(Primitive));
		}
		if (Mesh.Primitives.empty())
		{
			return FStatus::Success();
		}
		FImportedNode Out;
		Out.Name = Mesh.Name;
		// Both indices are taken from the list sizes before the pushes below, so they name the
		// elements about to be added.
		Out.Mesh = static_cast<std::int32_t>(Model.Meshes.size());
		Model.RootNodes.push_back(static_cast<std::int32_t>(Model.Nodes.size()));
		Model.Nodes.push_back(std::move(Out));
		Model.Meshes.push_back(std::move(Mesh));
		return FStatus::Success();
	}

	const aiScene& Scene;
	std::filesystem::path Folder;
	FFbxObjImportLimits Limits;
	bool bIsFbx = false;
	std::vector<std::int32_t> MaterialIndices;
	std::unordered_map<std::string, std::int32_t> TextureIndices;
	std::uint64_t TriangleCount = 0;
};
} // namespace

// Expects the leading dot, as path::extension returns it: ".FBX" matches, "fbx" does not.
bool IsFbxObjModelExtension(const std::string& Extension)
{
	const std::string Lower = ToLower(Extension);
	return Lower == ".fbx" || Lower == ".obj";
}

TResult<FImportedModel> LoadFbxObjModelFromFile(const std::filesystem::path& File, std::vector<std::string>* Warnings,
                                                const FFbxObjImportLimits& Limits)
{
	using FResult = TResult<FImportedModel>;
	std::error_code Error;
	if (!std::filesystem::is_regular_file(File, Error))
	{
		return FResult::Failure(fmt::format("'{}' is not a file", File.string()));
	}
	const std::string FileName = File.filename().string();
	const std::uintmax_t Size = std::filesystem::file_size(File, Error);
	if (Error || Size > Limits.MaxFileBytes)
	{
		return FResult::Failure(fmt::format("'{}' is too large or cannot be read", FileName));
	}
	// A bare file name has an empty parent path; "." makes the current directory the folder that
	// lookups are confined to.
	const std::filesystem::path Folder = File.parent_path().empty() ? std::filesystem::path(".") : File.parent_path();
	Assimp::Importer Importer;
	// The importer takes ownership of the handler and deletes it.
	Importer.SetIOHandler(new FFolderIOSystem(Folder));
	// Pivots would otherwise become helper nodes of their own.
	Importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
	Importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_ANIMATIONS, false);
	Importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_CAMERAS, false);
	Importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_READ_LIGHTS, false);
	// The scene belongs to Importer, which therefore has to live until the converter has copied
	// what it needs.
	const aiScene* Scene = Importer.ReadFile(File.string(), aiProcess_Triangulate);
	if (Scene == nullptr || Scene->mRootNode == nullptr)
	{
		return FResult::Failure(fmt::format("Cannot read '{}': {}", FileName, Importer.GetErrorString()));
	}
	const bool bIsFbx = ToLower(File.extension().string()) == ".fbx";
	FConverter Converter(*Scene, Folder, Limits, bIsFbx);
	const FStatus Status = Converter.Run();
	// Warnings are appended before the status is checked, so the caller receives them for a failed
	// conversion too.
	if (Warnings != nullptr)
	{
		Warnings->insert(Warnings->end(), Converter.Warnings.begin(), Converter.Warnings.end());
	}
	if (!Status)
	{
		return FResult::Failure(fmt::format("Cannot load '{}': {}", FileName, Status.Error));
	}
	return FResult::Success(std::move(Converter.Model));
}
