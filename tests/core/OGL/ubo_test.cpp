// Uniform blocks and display lists, over the recording GL table.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/OGL/OGL_camera.h"
#include "core/OGL/OGL_framebuffer.h"
#include "core/OGL/OGL_ubo.h"
#include "core/OGL/OGL_xdl.h"
#include "core/utils/UTL_cmdline.h"
#include "core/utils/UTL_log.h"
#include "core/utils/UTL_shell_globals.h"
#include "support/gl_fake.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// Each test starts from a reset fake GL table installed as the live one, so the recorded calls
// belong to that test alone; ubo_avail is saved because tests switch uniform buffers on and off.
class Blocks : public testing::Test {
protected:
	void SetUp() override
	{
		FakeGL::get().reset();
		FakeGL::get().install();
		saved_ubo_ = glExt.ubo_avail;
	}
	void TearDown() override { glExt.ubo_avail = saved_ubo_; }
	int saved_ubo_ = 0;
};

// Offsets come back through a description bound to a program that uses every
// member.
std::vector<int> offsets_of(const uni_desc_entry_t* desc)
{
	uni_desc_for_shader_t* d = OGL_apply_desc_to_shader(7, "blk", desc);
	std::vector<int> out;
	// Only members the program uses come back as entries, so this list lines up with desc only
	// when every member has a location.
	for (int i = 0; i < d->count; ++i)
		out.push_back(d->entries()[i].offset);
	// The description is released with free, as every test here does.
	free(d);
	return out;
}

TEST_F(Blocks, Layout)
{
	const uni_desc_entry_t a[] = {{1, "f"}, {3, "v3"}, {1, "g"}, {0, nullptr}};
	// f takes 0..4, v3 rounds up to 16 and ends at 28, g fits right after at 28, so the block ends
	// at 32.
	EXPECT_EQ(offsets_of(a), (std::vector<int>{0, 16, 28}));
	EXPECT_EQ(OGL_size_for_desc(a), 32);

	const uni_desc_entry_t b[] = {{2, "v2"}, {6, "m"}, {0, nullptr}};
	// v2 takes 0..8; the type 6 member is placed at 64, and its 64 bytes end the block at 128.
	EXPECT_EQ(offsets_of(b), (std::vector<int>{0, 64}));
	EXPECT_EQ(OGL_size_for_desc(b), 128);

	// An unknown type takes no room but aligns to 16; an int packs like a float.
	const uni_desc_entry_t c[] = {{5, "i"}, {9, "odd"}, {4, "v4"}, {5, "j"}, {0, nullptr}};
	EXPECT_EQ(offsets_of(c), (std::vector<int>{0, 16, 16, 32}));
	// i sits at 0, the unknown member rounds up to 16 without taking room, v4 fills 16..32 and j
	// ends at 36; the size is the end of the last member, not rounded up to 16.
	EXPECT_EQ(OGL_size_for_desc(c), 36);
}

TEST_F(Blocks, AnEmptyBlockHasSizeZeroAndAZeroSizedBuffer)
{
	const uni_desc_entry_t none[] = {{0, nullptr}};
	EXPECT_EQ(OGL_size_for_desc(none), 0);

	// With uniform buffers available, even a zero-size block gets a buffer, which is bound, given
	// empty storage and unbound again.
	glExt.ubo_avail = 1;
	FakeGL::get().clear_calls();
	OGL_ubo* ubo = OGL_ubo_create(none);
	EXPECT_EQ(ubo->size, 0);
	// A new block starts at stamp 0.
	EXPECT_EQ(ubo->stamp, 0u);
	ASSERT_NE(ubo->buffer, 0u);
	EXPECT_EQ(FakeGL::get().calls_text(),
		  "glGenBuffers(1, ptr)\n" + gl_call("glBindBuffer", GL_UNIFORM_BUFFER, ubo->buffer) + "\n" +
			  gl_call("glBufferData", GL_UNIFORM_BUFFER, 0, nullptr, GL_STATIC_DRAW) + "\n" +
			  gl_call("glBindBuffer", GL_UNIFORM_BUFFER, 0) + "\n");
	free(ubo);

	// Without uniform buffers the block keeps buffer 0 and makes no GL call at all.
	glExt.ubo_avail = 0;
	FakeGL::get().clear_calls();
	ubo = OGL_ubo_create(none);
	EXPECT_EQ(ubo->buffer, 0u);
	EXPECT_EQ(FakeGL::get().calls_text(), "");
	free(ubo);
}

TEST_F(Blocks, MembersAProgramDoesNotUseAreLeftOutButKeepTheirPlace)
{
	// Location -1 marks a member that the program does not use.
	FakeGL::get().uniform_locations = {{"light.color", -1}, {"light.dir", 5}, {"light.power", -1}};
	const uni_desc_entry_t desc[] = {{4, "color"}, {3, "dir"}, {1, "power"}, {0, nullptr}};
	uni_desc_for_shader_t* d = OGL_apply_desc_to_shader(3, "light", desc);
	EXPECT_EQ(d->program, 3u);
	ASSERT_EQ(d->count, 1);
	EXPECT_EQ(d->entries()[0].type, 3);
	// dir keeps offset 16, behind color's 16 bytes, even though color is left out.
	EXPECT_EQ(d->entries()[0].offset, 16);
	EXPECT_EQ(d->entries()[0].location, 5);
	// Each member is looked up as the block name, a dot and the member name, one query per member.
	EXPECT_EQ(FakeGL::get().count("glGetUniformLocation(3, \"light."), 3u);
	free(d);

	FakeGL::get().uniform_locations = {{"light.color", -1}, {"light.dir", -1}, {"light.power", -1}};
	d = OGL_apply_desc_to_shader(3, "light", desc);
	EXPECT_EQ(d->count, 0);
	free(d);
}

TEST_F(Blocks, ValuesAreCopiedOncePerStamp)
{
	FakeGL::get().uniform_locations = {{"b.f", 1}, {"b.v2", 2}, {"b.v3", 3}, {"b.v4", 4}, {"b.i", 5}, {"b.m", 6}};
	const uni_desc_entry_t desc[] = {{1, "f"}, {2, "v2"}, {3, "v3"}, {4, "v4"}, {5, "i"}, {6, "m"}, {0, nullptr}};
	uni_desc_for_shader_t* d = OGL_apply_desc_to_shader(9, "b", desc);
	OGL_ubo* ubo = OGL_ubo_create(desc);
	// The values are zeroed first so the copies below read defined bytes; size bytes follow
	// values().
	memset(ubo->values(), 0, size_t(ubo->size));
	ubo->stamp = 4;
	uint64_t last = 0;

	FakeGL::get().clear_calls();
	// A stamp that differs from the last one applied sends every member with the call for its
	// type, then records the stamp in last.
	OGL_legacy_apply(d, ubo, &last);
	EXPECT_EQ(last, 4u);
	EXPECT_EQ(FakeGL::get().calls_text(),
		  "glUniform1fv(1, 1, ptr)\nglUniform2fv(2, 1, ptr)\nglUniform3fv(3, 1, ptr)\n"
		  "glUniform4fv(4, 1, ptr)\nglUniform1iv(5, 1, ptr)\n"
		  "glUniformMatrix4fv(6, 1, 0, ptr)\n");
	FakeGL::get().clear_calls();
	// With the same stamp, nothing is sent.
	OGL_legacy_apply(d, ubo, &last);
	EXPECT_EQ(FakeGL::get().calls_text(), "");
	ubo->stamp = 5;
	OGL_legacy_apply(d, ubo, &last);
	// A new stamp sends all six members again.
	EXPECT_EQ(FakeGL::get().calls.size(), 6u);
	free(ubo);
	free(d);
}

// ---------------------------------------------------------------------------
// Display lists

struct List {
	// The buffers are declared before list, so they are built before it and destroyed after it.
	OGL_chunkybuffer vertices, indices;
	xdl list{&vertices, &indices, 0, {0, 0}, 0};
};

std::vector<uint32_t> indices_of(List& l)
{
	return l.indices.words();
}

std::vector<float> floats_of(List& l)
{
	// Vertex data is stored as 32-bit words; memcpy turns them back into floats and is skipped
	// when empty, so no null data pointer reaches it.
	const std::vector<uint32_t> w = l.vertices.words();
	std::vector<float> out(w.size());
	if (!w.empty())
		memcpy(out.data(), w.data(), w.size() * 4);
	return out;
}

struct XdlCase {
	const char* what;
	int mode;
	int count;
	int first_vertex;
	unsigned char flags;
	std::vector<uint32_t> indices;
	int next_vertex;
};

// Gives gtest the case's description to show in place of its bytes.
void PrintTo(const XdlCase& c, std::ostream* os)
{
	*os << c.what;
}

class Xdl : public testing::TestWithParam<XdlCase> {};

TEST_P(Xdl, Indices)
{
	const XdlCase& c = GetParam();
	List l;
	// first_vertex seeds the list's running vertex number; next_vertex is the value expected after
	// the command.
	l.list.next_vertex = c.first_vertex;
	l.list.flags = c.flags;
	std::vector<float> pos(size_t(c.count) * 3, 0.0f);
	xdl_add_command(&l.list, c.mode, c.count, pos.data(), nullptr, nullptr, nullptr, nullptr);
	EXPECT_EQ(indices_of(l), c.indices);
	EXPECT_EQ(l.list.next_vertex, c.next_vertex);
	EXPECT_EQ(floats_of(l).size(), size_t(c.count) * 3);
}

// Worked cases: the strip 10..13 gives (10,11,12) and then (11,13,12), with the order swapped on
// the odd triangle; a fan repeats its first vertex in each triangle; a quad strip of 6 makes two
// quads. Quads that are not indexed add no indices and leave the number at 2, while a one-vertex
// strip adds none but still advances to 9.
INSTANTIATE_TEST_SUITE_P(
	Table, Xdl,
	testing::Values(
		XdlCase{"triangle strip of 4 from 10", GL_TRIANGLE_STRIP, 4, 10, 0, {10, 11, 12, 11, 13, 12}, 14},
		XdlCase{"quad strip of 6 from 0", GL_QUAD_STRIP, 6, 0, 0, {0, 1, 3, 2, 2, 3, 5, 4}, 6},
		XdlCase{"line strip of 3 from 4", GL_LINE_STRIP, 3, 4, 0, {4, 5, 5, 6}, 7},
		XdlCase{"fan of 5 from 1", GL_TRIANGLE_FAN, 5, 1, 0, {1, 2, 3, 1, 3, 4, 1, 4, 5}, 6},
		XdlCase{"triangles from 2", GL_TRIANGLES, 3, 2, 0, {2, 3, 4}, 5},
		XdlCase{"quads, not indexed", GL_QUADS, 4, 2, k_xdl_not_indexed, {}, 2},
		XdlCase{"a strip is indexed whatever the flag",
			GL_TRIANGLE_STRIP,
			3,
			0,
			k_xdl_not_indexed,
			{0, 1, 2},
			3},
		XdlCase{"a short strip numbers only its vertices", GL_TRIANGLE_STRIP, 1, 8, 0, {}, 9},
		XdlCase{"an odd quad strip leaves its last vertex numbered", GL_QUAD_STRIP, 5, 0, 0, {0, 1, 3, 2}, 5}));

TEST(XdlData, VerticesCarryWhatTheFlagsAskFor)
{
	List l;
	// Only colour and the first texture set are asked for, so each vertex holds 3 position, 4
	// colour and 2 texture floats, and the normals passed in are dropped.
	l.list.flags = k_xdl_color | k_xdl_tex1;
	const float pos[] = {1, 2, 3, 4, 5, 6};
	const float normals[] = {9, 9, 9, 9, 9, 9};
	const float colours[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
	const float tex1[] = {7, 8, 9, 10};
	xdl_add_command(&l.list, GL_LINES, 2, pos, normals, colours, nullptr, tex1);
	EXPECT_EQ(floats_of(l),
		  (std::vector<float>{1, 2, 3, 0.1f, 0.2f, 0.3f, 0.4f, 7, 8, 4, 5, 6, 0.5f, 0.6f, 0.7f, 0.8f, 9, 10}));
	// The lines are numbered from 0 because next_vertex starts at 0.
	EXPECT_EQ(indices_of(l), (std::vector<uint32_t>{0, 1}));
}

TEST(XdlData, ChunksFillUpAndChain)
{
	OGL_chunkybuffer b;
	// A chunk of 1024 bytes holds 256 words, so 600 words fill two chunks and put 88 in a third,
	// which then has 1024 - 352 = 672 bytes left.
	for (uint32_t i = 0; i < 600; ++i)
		b.append(i);
	ASSERT_NE(b.first->next, nullptr);
	ASSERT_NE(b.first->next->next, nullptr);
	EXPECT_EQ(b.first->next->next->next, nullptr);
	EXPECT_EQ(b.first->remaining, 0);
	EXPECT_EQ(b.first->capacity, 1024);
	EXPECT_EQ(b.current->remaining, 1024 - (600 - 512) * 4);
	const std::vector<uint32_t> w = b.words();
	ASSERT_EQ(w.size(), 600u);
	for (uint32_t i = 0; i < 600; ++i)
		ASSERT_EQ(w[i], i);
}

TEST(XdlData, ALineLoopEndsTheProgram)
{
	for (int mode : {GL_LINE_LOOP, GL_POLYGON}) {
		TempDir dir;
		// The log is started and flushed in the parent first, so the child begins with nothing
		// pending from it.
		aviorel_log_start();
		aviorel_log_flush();
		xer_flush();
		// The child reopens the log in the temporary directory and runs with the QA script option;
		// the parent expects exit status 1 and the logged message with its source file.
		const int status = run_in_child([&] {
			xer.close();
			xer.clear();
			xer.open(dir / "log.txt");
			const char* argv[] = {"aviorel", "--qa_script"};
			cmdline.parse(2, argv);
			List l;
			const float pos[9] = {};
			xdl_add_command(&l.list, mode, 3, pos, nullptr, nullptr, nullptr, nullptr);
		});
		EXPECT_EQ(status, 1) << mode;
		const std::string log = read_file(dir / "log.txt");
		EXPECT_NE(log.find("| Polygon or unknown command in XDL.\n"), std::string::npos) << log;
		EXPECT_NE(log.find("| (OGL_xdl.cpp:"), std::string::npos) << log;
	}
}

// ---------------------------------------------------------------------------
// Statistics of the display lists and their neighbours

struct StatCase {
	const char* name;
	int type;
	float initial;
};

TEST(XdlStats, EveryStatisticIsRegisteredWithItsKindAndStartValue)
{
	// The camera's file holds the shadow tunables: a call into it links it
	// (a comparison of an address with null the compiler may fold away).
	float m[16] = {};
	setIdentityMatrixf(m);
	// The identity puts 1 on each of the four diagonal entries.
	ASSERT_EQ(m[0] + m[5] + m[10] + m[15], 4.0f);
	UTL_stat::init_stats();
	const StatCase cases[] = {
		{"memory/chunky_buffers", 0, -1},    {"xdl/num_xdl", 0, 0},
		{"xdl/num_xdl_group", 0, 0},	     {"xdl/num_xdl_group_map", 0, 0},
		{"fbo/flush_per_frame", 2, 0},	     {"xdl/num_xdl_draw", 2, 0},
		{"xdl/num_xdl_vert", 2, -1},	     {"xdl/num_xdl_inst", 2, 0},
		{"xdl/geo_bytes_vram", 4, 0},	     {"xdl/geo_bytes_agp", 4, 0},
		{"xdl/geo_bytes_sys", 4, -1},	     {"xdl/idx_bytes_vram", 4, 0},
		{"xdl/idx_bytes_agp", 4, 0},	     {"xdl/idx_bytes_sys", 4, -1},
		{"perf/kill_counters", 5, 0},	     {"shadow/csm/pad_near_const", 5, 5},
		{"shadow/csm/pad_near_ratio", 5, 1}, {"xdl/always_use_vram", 5, 0},
	};
	for (const StatCase& c : cases) {
		SCOPED_TRACE(c.name);
		const UTL_stat* s = UTL_stat::find(c.name);
		ASSERT_NE(s, nullptr);
		EXPECT_EQ(s->type, c.type);
		ASSERT_NE(s->float_ptr, nullptr);
		if (c.initial >= 0) { // the counters the other tests move are left out
			EXPECT_EQ(*s->float_ptr, c.initial);
		}
	}
}

TEST(XdlStats, ListsCountWhatTheyHoldUntilReleased)
{
	const float lists = xdl_stat_num_xdl.value, verts = xdl_stat_num_xdl_vert.value;
	const float geo = xdl_stat_geo_bytes_sys.value, idx = xdl_stat_idx_bytes_sys.value;
	const float chunks = xdl_stat_chunky_buffers.value;
	// One chunk is counted as its header plus 1024 bytes of data.
	const float chunk = float(sizeof(OGL_chunkybuffer::chunk) + 1024);

	xdl* a = xdl_create(k_xdl_color);
	xdl* b = xdl_create(k_xdl_not_indexed);
	EXPECT_EQ(xdl_stat_num_xdl.value, lists + 2);
	EXPECT_EQ(xdl_stat_chunky_buffers.value, chunks + 4 * chunk); // two buffers a list, one chunk each

	// A fan of 4: 2 triangles of indices, 4 vertices of position and colour.
	const float pos[12] = {}, colours[16] = {};
	xdl_add_command(a, GL_TRIANGLE_FAN, 4, pos, nullptr, colours, nullptr, nullptr);
	EXPECT_EQ(xdl_stat_num_xdl_vert.value, verts + 4);
	// 4 vertices of 3 position and 4 colour floats take 4 × 7 × 4 = 112 bytes; a fan of 4 gives 2
	// triangles, so 6 indices of 4 bytes each.
	EXPECT_EQ(xdl_stat_geo_bytes_sys.value, geo + 4 * 7 * 4);
	EXPECT_EQ(xdl_stat_idx_bytes_sys.value, idx + 6 * 4);
	// 300 points, not indexed: vertex data only, 3600 bytes that take three
	// chunks more.
	std::vector<float> many(300 * 3, 0.0f);
	// A list that is not indexed keeps no indices, so only the vertex counts and bytes move.
	xdl_add_command(b, GL_POINTS, 300, many.data(), nullptr, nullptr, nullptr, nullptr);
	EXPECT_EQ(xdl_stat_num_xdl_vert.value, verts + 304);
	EXPECT_EQ(xdl_stat_geo_bytes_sys.value, geo + 4 * 7 * 4 + 300 * 12);
	EXPECT_EQ(xdl_stat_idx_bytes_sys.value, idx + 6 * 4);
	EXPECT_EQ(xdl_stat_chunky_buffers.value, chunks + 7 * chunk); // 3600 bytes take 4 chunks

	xdl_release(a);
	// Releasing a takes back its list, its 4 vertices, its 112 bytes and its index bytes.
	EXPECT_EQ(xdl_stat_num_xdl.value, lists + 1);
	EXPECT_EQ(xdl_stat_num_xdl_vert.value, verts + 300);
	EXPECT_EQ(xdl_stat_geo_bytes_sys.value, geo + 300 * 12);
	EXPECT_EQ(xdl_stat_idx_bytes_sys.value, idx);
	xdl_release(b);
	// Releasing null changes no count.
	xdl_release(nullptr);
	EXPECT_EQ(xdl_stat_num_xdl.value, lists);
	EXPECT_EQ(xdl_stat_num_xdl_vert.value, verts);
	EXPECT_EQ(xdl_stat_geo_bytes_sys.value, geo);
	EXPECT_EQ(xdl_stat_chunky_buffers.value, chunks);
	// Nothing draws, groups or uploads a list.
	for (const UTL_stat* s : {&xdl_stat_num_xdl_draw, &xdl_stat_num_xdl_inst, &xdl_stat_num_xdl_group,
				  &xdl_stat_num_xdl_group_map, &xdl_stat_geo_bytes_vram, &xdl_stat_idx_bytes_agp})
		EXPECT_EQ(s->value, 0.0f) << s->name;
}

} // namespace
