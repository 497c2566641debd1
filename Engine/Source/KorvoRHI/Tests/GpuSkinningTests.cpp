/*
 * Checks the renderer's GPU skinning against the CPU version, along with when it runs and how long
 * its results are kept. A test renders a frame to make the renderer skin the quad, then asks for
 * the draw's vertex buffer, copies it through a shader into a float texture and compares the
 * floats. State is kept between frames under the instance's EntityKey, so the number of frames
 * rendered and the key used are part of what is tested.
 */
#include "GpuTestShaders.h"
#include "ModelRendererTestFixture.h"

#include "KorvoAssets/Skinning.h"
#include "TwoJointQuadGltf.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>
#include <fstream>

// Declared outside the unnamed namespace, because inside it the names would have internal linkage
// and miss their definitions. The array's bound is unknown here, so its length comes separately in
// words.
extern const std::uint32_t TestReadFloatsFragmentCode[];
extern const std::size_t TestReadFloatsFragmentCodeWords;

namespace
{
// Floats in one FStaticVertex, 48 bytes. The buffer sizes and the memcpy calls below rely on it,
// so it must change with that struct.
constexpr std::size_t VertexFloats = 12;

// One vertex at y = 1 leans a quarter on joint 0, so a blend of the two joint matrices shows.
std::string MakeSkinnedQuadGltf()
{
	// Four weights per vertex, each group adding up to one. The third group, 0.75 and 0.25, is the
	// blended vertex; the others follow a single joint.
	return MakeTwoJointQuadGltf({1, 0, 0, 0, 1, 0, 0, 0, 0.75f, 0.25f, 0, 0, 1, 0, 0, 0}, false);
}

class FGpuSkinningTest : public FModelRendererTest
{
protected:
	void SetUp() override
	{
		FModelRendererTest::SetUp();
		// The base set-up may skip the test, and a skip doesn't leave this function by itself;
		// going on would use a renderer that may not exist.
		if (IsSkipped())
		{
			return;
		}
		std::filesystem::create_directories(ContentRoot() / "Models");
		// The stream is a temporary, so the file is flushed and closed at the end of this
		// statement, before ResolveModel reads it. Binary mode keeps the bytes unchanged.
		std::ofstream(ContentRoot() / "Models" / "SkinnedQuad.gltf", std::ios::binary) << MakeSkinnedQuadGltf();
		Target = MakeTarget(16, 16);
		ModelIndex = Renderer().ResolveModel("Models/SkinnedQuad.gltf");
		ASSERT_NE(ModelIndex, InvalidModelIndex);
		Model = Renderer().GetInternals().FindModel(ModelIndex);
		// The helpers address draw item 0, and MakeInstance supplies one list of joint matrices,
		// so the model must have one item that uses skin 0.
		ASSERT_EQ(Model->DrawItems.size(), 1u);
		ASSERT_EQ(Model->DrawItems[0].SkinIndex, 0);
	}

	FModelInstance MakeInstance(std::vector<glm::mat4> Joints) const
	{
		FModelInstance Instance;
		Instance.ModelIndex = ModelIndex;
		// A non-zero key asks for skinning and names the state kept between frames; every instance
		// made here shares it.
		Instance.EntityKey = 7;
		Instance.SkinMatrices = {std::move(Joints)};
		return Instance;
	}

	void RenderFrame(const FModelInstance& Instance)
	{
		FRenderSettings Settings;
		// Without culling, the quad is drawn wherever its joints move it. The pixels are ignored:
		// the frame is rendered for the skinning it causes.
		Settings.bFrustumCulling = false;
		RenderAndRead(Renderer(), Target, FCamera{}, {Instance}, Settings);
	}

	// The vertices the draw of this frame uses, read back through a float target.
	std::vector<float> ReadSkinnedVertices(const FModelInstance& Instance)
	{
		// Call this after RenderFrame, which fills the buffer returned here. Checks in this
		// function are EXPECT because ASSERT can't be used in a function that returns a value.
		const auto [Buffer, Matrix] = Renderer().GetInternals().ResolveDraw(Instance, *Model, 0);
		EXPECT_EQ(Matrix, glm::mat4(1.0f)) << "skinned vertices are already in model space";
		const std::size_t Floats = Model->Primitives[0][0].Skin->Vertices.size() * VertexFloats;
		// One pixel carries four floats, so the quad's 4 * 12 = 48 floats need 12 pixels. Twelve
		// floats per vertex always divide evenly by four.
		const std::uint32_t Width = std::uint32_t(Floats / 4);
		FGpuTextureDesc ColorDesc;
		ColorDesc.Width = Width;
		ColorDesc.Height = 1;
		ColorDesc.Format = EGpuFormat::RGBA32_FLOAT;
		ColorDesc.bIsRenderTarget = true;
		ColorDesc.InitialState = EGpuResourceState::ShaderResource;
		ColorDesc.DebugName = "SkinReadBack";
		FGpuTextureRef Color = Device().CreateTexture(ColorDesc);
		FGpuFramebufferDesc FramebufferDesc;
		FramebufferDesc.ColorAttachments.push_back({Color, {}});
		FGpuFramebufferRef Framebuffer = Device().CreateFramebuffer(FramebufferDesc);
		FGpuBindingLayoutDesc LayoutDesc;
		LayoutDesc.Visibility = EGpuShaderStage::Pixel;
		LayoutDesc.Items = {FGpuBindingLayoutItem::StructuredBuffer(0)};
		FGpuBindingLayoutRef Layout = Device().CreateBindingLayout(LayoutDesc);
		// ResolveDraw gives a plain pointer while the binding set takes an owning reference, so
		// the buffer has to be owned by a shared pointer already.
		FGpuBindingSetRef Set =
		    Device().CreateBindingSet({{FGpuBindingSetItem::MakeStructuredBuffer(
		                                  0, std::static_pointer_cast<FGpuBuffer>(Buffer->shared_from_this()))}},
		                              Layout);
		FGpuShaderDesc VertexDesc{EGpuShaderStage::Vertex, "main", "TestFullScreenVertex"};
		FGpuShaderDesc PixelDesc{EGpuShaderStage::Pixel, "main", "TestReadFloatsFragment"};
		FGpuGraphicsPipelineDesc Desc;
		Desc.VertexShader = Device().CreateShader(VertexDesc, GetTestFullScreenVertexSpirv());
		Desc.PixelShader = Device().CreateShader(
		    PixelDesc, std::span<const std::uint32_t>(TestReadFloatsFragmentCode, TestReadFloatsFragmentCodeWords));
		Desc.RenderState.Raster.CullMode = EGpuCullMode::None;
		Desc.BindingLayouts = {Layout};
		FGpuGraphicsPipelineRef Pipeline = Device().CreateGraphicsPipeline(Desc, Framebuffer->GetInfo());
		EXPECT_NE(Pipeline, nullptr);
		FGpuCommandListRef List = Device().CreateCommandList();
		List->Open();
		FGpuGraphicsState State;
		State.Pipeline = Pipeline.get();
		State.Framebuffer = Framebuffer.get();
		State.Bindings = {Set.get()};
		State.Viewport = FGpuViewport::FromSize(float(Width), 1.0f);
		List->SetGraphicsState(State);
		List->Draw({3});
		List->Close();
		EXPECT_TRUE(Device().ExecuteCommandList(*List));
		Device().WaitForIdle();
		const TResult<std::vector<std::uint8_t>> Bytes = Device().ReadTexture(*Color, {});
		EXPECT_TRUE(Bytes) << Bytes.Error;
		std::vector<float> Values(Floats);
		// A failed or short read leaves zeros instead of copying past the end.
		if (Bytes && Bytes.Value.size() >= Floats * sizeof(float))
		{
			std::memcpy(Values.data(), Bytes.Value.data(), Floats * sizeof(float));
		}
		return Values;
	}

	std::vector<float> SkinOnCpu(const std::vector<glm::mat4>& Joints) const
	{
		std::vector<FStaticVertex> Vertices;
		// Uses the same rest vertices and joints as the GPU, and the result is flattened to floats
		// so both sides can be compared one by one.
		SkinVertices(*Model->Primitives[0][0].Skin, Joints, Vertices);
		std::vector<float> Values(Vertices.size() * VertexFloats);
		std::memcpy(Values.data(), Vertices.data(), Values.size() * sizeof(float));
		return Values;
	}

	void ExpectNear(const std::vector<float>& Gpu, const std::vector<float>& Cpu)
	{
		// The loop indexes both vectors by the first one's size, so a mismatch must stop here. In
		// the message, index 27 reads as vertex 2, float 3.
		ASSERT_EQ(Gpu.size(), Cpu.size());
		for (std::size_t Index = 0; Index < Gpu.size(); ++Index)
		{
			EXPECT_NEAR(Gpu[Index], Cpu[Index], 1e-5f)
			    << "vertex " << Index / VertexFloats << " float " << Index % VertexFloats;
		}
	}

	std::uint32_t ModelIndex = InvalidModelIndex;
	const FGpuModel* Model = nullptr;
	FOffscreenTarget Target;
};

// The two joints move differently, so mixing them up shows. Joint 0 shifts by 0.5 along x; joint 1
// turns by 0.7 radians about a slanted axis first and is moved afterwards.
const std::vector<glm::mat4> BentJoints = {
    glm::translate(glm::mat4(1.0f), {0.5f, 0.0f, 0.0f}),
    glm::rotate(glm::translate(glm::mat4(1.0f), {0.0f, 0.25f, -1.0f}), 0.7f, glm::vec3(0.3f, 0.4f, 0.866f))};
} // namespace

TEST_F(FGpuSkinningTest, GpuSkinningMatchesTheCpuSkinning)
{
	const FModelInstance Instance = MakeInstance(BentJoints);
	RenderFrame(Instance);
	EXPECT_EQ(Renderer().GetInternals().GetLastSkinDispatchCount(), 1u);
	ExpectNear(ReadSkinnedVertices(Instance), SkinOnCpu(BentJoints));
}

TEST_F(FGpuSkinningTest, JointPastTheSkinsMatricesActsAsTheIdentity)
{
	// Only joint 0 is given: the upper vertices name joint 1, which is out of range.
	const std::vector<glm::mat4> OneJoint = {BentJoints[0]};
	const FModelInstance Instance = MakeInstance(OneJoint);
	RenderFrame(Instance);
	const std::vector<float> Gpu = ReadSkinnedVertices(Instance);
	ExpectNear(Gpu, SkinOnCpu(OneJoint));
	ASSERT_EQ(Gpu.size(), 4 * VertexFloats);
	// A vertex begins with its position, so float 36 is the x of vertex 3. Vertex 0 goes from -1
	// to -0.5 by joint 0's shift.
	EXPECT_NEAR(Gpu[3 * VertexFloats + 0], -1.0f, 1e-6f) << "vertex 3 stays at rest";
	EXPECT_NEAR(Gpu[3 * VertexFloats + 1], 1.0f, 1e-6f);
	EXPECT_NEAR(Gpu[0], -0.5f, 1e-6f) << "vertex 0 follows joint 0";
}

TEST_F(FGpuSkinningTest, UnchangedJointMatricesRecordNoDispatch)
{
	FModelInstance Instance = MakeInstance(BentJoints);
	RenderFrame(Instance);
	EXPECT_EQ(Renderer().GetInternals().GetLastSkinDispatchCount(), 1u);
	RenderFrame(Instance);
	EXPECT_EQ(Renderer().GetInternals().GetLastSkinDispatchCount(), 0u) << "the pose did not change";
	// The second frame dispatched nothing, so the vertices made in the first must still be in the
	// buffer.
	ExpectNear(ReadSkinnedVertices(Instance), SkinOnCpu(BentJoints));
	// Changing one joint's matrix is enough to require a new dispatch, although the key and the
	// joint count stay the same.
	Instance.SkinMatrices[0][0] = glm::mat4(1.0f);
	RenderFrame(Instance);
	EXPECT_EQ(Renderer().GetInternals().GetLastSkinDispatchCount(), 1u);
	ExpectNear(ReadSkinnedVertices(Instance), SkinOnCpu(Instance.SkinMatrices[0]));
}

TEST_F(FGpuSkinningTest, StateOfAKeyUnusedFor61FramesIsErased)
{
	const FModelInstance Instance = MakeInstance(BentJoints);
	RenderFrame(Instance);
	EXPECT_EQ(Renderer().GetInternals().GetSkinnedInstanceCount(), 1u);
	for (int Frame = 0; Frame < 60; ++Frame)
	{
		// A default instance lets a frame pass without using key 7, so its state ages by one each
		// time.
		RenderFrame(FModelInstance{});
	}
	EXPECT_EQ(Renderer().GetInternals().GetSkinnedInstanceCount(), 1u) << "kept for 60 frames without use";
	RenderFrame(FModelInstance{});
	EXPECT_EQ(Renderer().GetInternals().GetSkinnedInstanceCount(), 0u) << "erased at the 61st";
}

TEST_F(FGpuSkinningTest, DrawItemWithoutASkinUsesTheCachedVertices)
{
	FModelInstance Instance = MakeInstance(BentJoints);
	RenderFrame(Instance);
	// The joint matrices are still set and key 7 still has state, yet a key of 0 must lead to
	// neither: the draw gets the model's own buffer.
	Instance.EntityKey = 0;
	EXPECT_EQ(Renderer().GetInternals().ResolveDraw(Instance, *Model, 0).first,
	          Model->Primitives[0][0].VertexBuffer.get())
	    << "no skinning key: the cached rest vertices";
}
