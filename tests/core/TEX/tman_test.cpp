// Texture objects and the texture manager over the recording GL table, with
// image files written into real temporary folders: probing, scaling, formats
// and targets, fail modes, path sharing, slot holes, reference counts and the
// kill queue, in-place reloads, the progress text and the start-up textures.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/OGL/OGL_colr.h"
#include "core/OGL/OGL_extensions.h"
#include "core/OGL/OGL_reno.h"
#include "core/TEX/TEX_bind.h"
#include "core/TEX/TEX_obj.h"
#include "core/TEX/tman.h"
#include "core/files/UTL_paths.h"
#include "core/utils/UTL_shell.h"
#include "image_fixtures.h"
#include "platform/window/WIN_backend.h"
#include "support/gl_fake.h"
#include "support/headless_backend.h"
#include "support/log_capture.h"
#include "support/test_support.h"

using namespace test_support;

namespace {

// The progress text's clock (the window layer's), moved by the tests only.
uint64_t g_now_us = 1000000000;
// A headless window layer whose clock reads g_now_us, so the progress test moves time only by
// adding to that counter; SetUp installs it with WIN_use_backend and TearDown removes it.
const WIN_backend g_backend = headless_backend({.clock_us = [] { return g_now_us; }});

// Every text the manager hands to its progress hook, in call order; SetUp clears it and the
// progress test compares it whole.
std::vector<std::string> g_shown;
// Stands in for tman.show_init: ignores the float pointer and only keeps the text.
void record_show_init(const std::string& text, float*)
{
	g_shown.push_back(text);
}

// Builds a w x h PNG in memory with every sample equal to fill; RGBA takes 4 samples a pixel and
// any other colour type 3, so png_bytes(4, 4) holds 64 samples and png_bytes(2, 2,
// PNG_COLOR_TYPE_RGB) holds 12.
std::string png_bytes(int w, int h, int colour = PNG_COLOR_TYPE_RGBA, uint8_t fill = 0x40)
{
	fixtures::PngSpec s;
	s.width = w;
	s.height = h;
	s.colour = colour;
	s.samples.assign(size_t(w) * size_t(h) * (colour == PNG_COLOR_TYPE_RGBA ? 4 : 3), fill);
	return fixtures::make_png(s);
}

// A DXT1 file of w x h with (or without) a full chain; every block the same
// opaque four-colour block.
std::string dds_bytes(int w, int h, bool mips)
{
	// The payload is sized by TEX_bytes_needed_for_image from the same width, height and chain
	// flag, so the data length matches what the header announces.
	TEX_image_desc d{GL_COMPRESSED_RGB_S3TC_DXT1_EXT, w, h, 0, mips ? 1 : 0, 1};
	std::string data(TEX_bytes_needed_for_image(d), '\0');
	// Steps one 8-byte DXT1 block at a time and stops before any partial block; the other six
	// bytes of each block stay zero.
	for (size_t i = 0; i + 8 <= data.size(); i += 8) {
		data[i] = char(0xFF); // colour 0 above colour 1: four-colour mode
		data[i + 1] = char(0xFF);
	}
	// Wraps the payload in a DDS header; mips tells the header whether a chain of levels follows
	// the top image.
	return fixtures::make_dds(w, h, "DXT1", 0x4, mips, false, data);
}

// A recorded call whose last argument is a pointer to data: gl_call(...,
// nullptr) with "null)" made "ptr)".
std::string with_data(std::string line)
{
	// Cuts exactly five characters, so it is only applied to texts that gl_call built with nullptr
	// as the last argument.
	return line.substr(0, line.size() - 5) + "ptr)";
}

// Keeps the recorded calls whose text begins with prefix, in recorded order, so a test can compare
// the whole sequence of one kind of call.
std::vector<std::string> calls_starting(const std::string& prefix)
{
	std::vector<std::string> out;
	for (const std::string& c : FakeGL::get().calls)
		if (c.compare(0, prefix.size(), prefix) == 0)
			out.push_back(c);
	return out;
}

// "glTexImage2D(a, b, ...)" -> its arguments as texts.
std::vector<std::string> args_of(const std::string& line)
{
	// Splits between the first '(' and the last ')', so a call with an empty argument list still
	// yields one empty text.
	std::vector<std::string> out;
	const size_t open = line.find('('), close = line.rfind(')');
	std::string cur;
	// Spaces are dropped and commas split, e.g. "glTexImage2D(3553, 0, 6408, 4, 4, ...)" gives
	// "3553", "0", "6408", "4", "4" and so on.
	for (size_t i = open + 1; i < close; ++i) {
		if (line[i] == ',') {
			out.push_back(cur);
			cur.clear();
		} else if (line[i] != ' ')
			cur += line[i];
	}
	// The last argument has no comma after it, so it is pushed once the loop ends.
	out.push_back(cur);
	return out;
}

// Common fixture: a recording GL table, fixed GL capabilities, full texture resolution, the
// scratch image, the fake clock and a fresh temporary folder for every test.
class Textures : public testing::Test {
protected:
	void SetUp() override
	{
		// Runs each death statement in a re-executed copy of the test binary, which holds up in
		// tests that start threads.
		GTEST_FLAG_SET(death_test_style, "threadsafe");
		// Reset comes before install so each test starts with an empty call list and no deleted
		// names.
		FakeGL::get().reset();
		FakeGL::get().install();
		// Tests change glExt fields freely; TearDown puts this copy back.
		saved_ext_ = glExt;
		// 8192 is the hardware limit the size checks use: a 9000-wide texture must be fatal, while
		// 4096 and 8192 headers reach the image readers.
		glExt.max_tex_size = 8192;
		// Sub-image updates on and two-channel textures present, so same-size reloads update in
		// place and no glFlush is expected; anisotropy and sRGB stay off unless a test turns them
		// on.
		glExt.subtex_avail = 1;
		glExt.texture_rg = 1;
		glExt.aniso_avail = 0;
		glExt.framebuffer_srgb = 0;
		// Setting 5 is ratio 1 per the ratio table below, so file images go up at their own size
		// unless a test lowers it.
		reno.tex_res = 5;
		reno.comp_texes = 0;
		// Points the scratch image at its fixed storage; the scratch, debug and start-up tests
		// read and write through it.
		scratch_array = scratch_array_storage;
		WIN_use_backend(&g_backend);
		TEX_reset_bind();
		TEX_obj::init_texes();
		// Routes progress texts into g_shown instead of the window layer.
		tman.show_init = record_show_init;
		g_shown.clear();
	}
	void TearDown() override
	{
		// Fixed slots are unloaded; dynamic ones must go through release_kill, since unloading one
		// is fatal (see FixedSlotEdges).
		for (size_t i = 0; i < tman.slots.size(); ++i) {
			TEX_obj* t = tman.slots[i];
			if (!t)
				continue;
			if (i < tman_first_dynamic_slot) {
				tman.unload_texture(int(i));
			} else {
				// Forces the count to 1 so a single release takes it to zero, whatever references
				// the test left behind.
				t->ref_count = 1;
				t->release_kill();
			}
		}
		tman.slots.clear();
		tman.path_to_slot.clear();
		tman.scene_load_fail = tman.aircraft_load_fail = tman.instl_load_fail = 0;
		// Deletes any names still queued by releases made off the main thread.
		TEX_obj::delete_some_texes();
		THREAD_mark_inited(0);
		tman.show_init = nullptr;
		WIN_use_backend(nullptr);
		g_blank_gray = 0;
		reno.tex_res = 5;
		reno.comp_texes = 0;
		glExt = saved_ext_;
		TEX_reset_bind();
	}

	// Writes bytes into the test's folder and returns the full path, ready to pass to the loaders.
	std::string file(const std::string& name, const std::string& bytes)
	{
		write_file(dir_ / name, bytes);
		return dir_ / name;
	}
	static std::string calls() { return FakeGL::get().calls_text(); }
	static void clear_calls() { FakeGL::get().clear_calls(); }
	static size_t count(const std::string& prefix) { return FakeGL::get().count(prefix); }
	// The unsigned cast turns a negative slot into a huge one, so any slot outside the table gives
	// nullptr instead of reading out of range.
	static TEX_obj* at(int slot) { return size_t(slot) < tman.slots.size() ? tman.slots[size_t(slot)] : nullptr; }
	// The first upload's width and height.
	static std::pair<int, int> uploaded_size(const std::string& call = "glTexImage2D(")
	{
		// For glTexImage2D and glCompressedTexImage2D arguments 3 and 4 are width and height; with
		// no upload recorded it returns {0, 0} so the comparison fails rather than throwing.
		const auto lines = calls_starting(call);
		if (lines.empty())
			return {0, 0};
		const auto a = args_of(lines.front());
		return {std::stoi(a[3]), std::stoi(a[4])};
	}

	// A fresh folder for each test, so file names never clash between tests.
	TempDir dir_;
	OGL_extensions saved_ext_;
};

// ---------------------------------------------------------------------------
// Probing

struct ProbeCase {
	const char* label;
	std::vector<const char*> present; // of foo.dds (16 x 16), foo.png (4 x 4), foo.bmp (8 x 8)
	const char* asked;
	int flags;
	int prefer_compressed;
	int width; // loaded; 2 for the grey stand-in
};

// Lets gtest print a case by its label rather than by its bytes.
void PrintTo(const ProbeCase& c, std::ostream* os)
{
	*os << c.label;
}

// Runs the probing test once per ProbeCase on top of the common fixture.
class Probing : public Textures, public testing::WithParamInterface<ProbeCase> {};

TEST_P(Probing, TheFirstExistingCandidateInPreferenceOrderLoads)
{
	const ProbeCase& c = GetParam();
	// Each kind of file has its own size (DDS 16, PNG 4, BMP 8), so the loaded width tells which
	// candidate was read.
	for (const char* name : c.present) {
		const std::string n = name;
		if (n.ends_with(".dds"))
			file(n, dds_bytes(16, 16, true));
		else if (n.ends_with(".png"))
			file(n, png_bytes(4, 4));
		else
			file(n, fixtures::make_bmp(8, 8, std::vector<uint8_t>(8 * 8 * 3, 0x20)));
	}
	// The compressed preference comes from the render setting, not from the flags.
	reno.comp_texes = c.prefer_compressed;
	ASSERT_EQ(tman.load_texture(tex_fail_silent, 40, c.flags, 2, dir_ / c.asked), c.width == 2 ? 0 : 40);
	EXPECT_EQ(tman.tex_dx_tot(40), float(c.width));
}

const ProbeCase probe_cases[] = {
	{"dds_preferred", {"foo.dds", "foo.png", "foo.bmp"}, "foo.png", 0x002, 1, 16},
	{"flag_0x400_keeps_png_first", {"foo.dds", "foo.png", "foo.bmp"}, "foo.png", 0x402 | 0x400, 1, 4},
	{"no_compressed_preference", {"foo.dds", "foo.png", "foo.bmp"}, "foo.bmp", 0x402, 0, 4},
	{"dds_before_bmp", {"foo.dds", "foo.bmp"}, "foo.png", 0x402, 0, 16},
	{"bmp_last", {"foo.bmp"}, "foo.dds", 0x402, 1, 8},
	{"short_extension_kept", {"ab.c.png", "ab.png"}, "ab.c", 0x402, 0, 4},
	{"no_candidate_fails", {"foo.tga"}, "foo.png", 0x402, 0, 2},
};
// Names each instance by its label, so failures read as Cases/Probing.dds_preferred and the like.
INSTANTIATE_TEST_SUITE_P(Cases, Probing, testing::ValuesIn(probe_cases),
			 [](const testing::TestParamInfo<ProbeCase>& i) { return std::string(i.param.label); });

TEST_F(Textures, ABundleResourceIsUsedAsNamed)
{
	write_file(dir_ / "art.png", png_bytes(4, 4));
	write_file(dir_ / "art.dds", dds_bytes(16, 16, true));
	// "RESOURCE:" names are resolved against this folder; it is set back to empty at the end so
	// later tests do not see it.
	UTL_set_resource_folder(dir_.path());
	reno.comp_texes = 1;
	EXPECT_EQ(tman.load_texture(tex_fail_silent, 41, 0x402, 2, "RESOURCE:art.png"), 41);
	EXPECT_EQ(tman.tex_dx_tot(41), 4.0f);
	UTL_set_resource_folder("");
}

// ---------------------------------------------------------------------------
// Fail modes

TEST_F(Textures, AMissingFileWithFailMode0IsASilentGreyStandIn)
{
	LogCapture log;
	g_blank_gray = 77;
	const std::string path = dir_ / "missing.png";
	EXPECT_EQ(tman.load_texture(tex_fail_silent, 42, 0x402, 2, path), 0);
	ASSERT_NE(at(42), nullptr);
	EXPECT_EQ(tman.tex_loaded(42), 1);
	EXPECT_EQ(tman.tex_dx_tot(42), 2.0f);
	EXPECT_EQ(tman.tex_dy_tot(42), 2.0f);
	EXPECT_EQ(at(42)->vram_bytes, 0);
	EXPECT_EQ(at(42)->tex_format, GL_RGB);
	EXPECT_EQ(count("glGenTextures"), 0u);
	clear_calls();
	tman.bind_ref(42, 0, 0);
	EXPECT_EQ(calls(), gl_call("glBindTexture", GL_TEXTURE_2D, 77) + "\n");
	EXPECT_EQ(log.text(), "");
	EXPECT_EQ(tman.scene_load_fail + tman.aircraft_load_fail + tman.instl_load_fail, 0);
}

struct FailModeCase {
	tex_fail_mode mode;
	int scenery, aircraft, installer;
};

TEST_F(Textures, FailModes1To3RaiseTheirFlagAndLogTheMissingTexture)
{
	// Each mode raises at most one of the three flags: 1 scenery, 2 aircraft, 3 installer; mode 5
	// raises none but still logs the warning.
	const FailModeCase cases[] = {{1, 1, 0, 0}, {2, 0, 1, 0}, {3, 0, 0, 1}, {5, 0, 0, 0}};
	int slot = 43;
	for (const FailModeCase& c : cases) {
		SCOPED_TRACE(c.mode);
		// The flags are cleared before every case so each row sees only its own mode's effect.
		tman.scene_load_fail = tman.aircraft_load_fail = tman.instl_load_fail = 0;
		LogCapture log;
		// A distinct file per mode keeps each warning line unique to its case.
		const std::string path = dir_ / ("gone" + std::to_string(c.mode) + ".png");
		EXPECT_EQ(tman.load_texture(c.mode, slot, 0x402, 2, path), 0);
		EXPECT_EQ(tman.tex_dx_tot(slot++), 2.0f);
		EXPECT_EQ(tman.scene_load_fail, c.scenery);
		EXPECT_EQ(tman.aircraft_load_fail, c.aircraft);
		EXPECT_EQ(tman.instl_load_fail, c.installer);
		EXPECT_EQ(log.count("WARNING: we are missing the texture: " + path + ".\n"), 1u);
	}
}

TEST_F(Textures, AMissingProductImageIsFatal)
{
	// The fatal mode exits the process with code 0 after its message; the .* parts let other lines
	// sit between the expected ones.
	EXPECT_EXIT(tman.load_texture(tex_fail_fatal, 1008, 0x240482, 2, dir_ / "map.png"), testing::ExitedWithCode(0),
		    "Trying to load a texture that you do not have!\nThis smacks of a mis-installed copy of "
		    "Aviorel!\n.*The missing file is:\n.*map.png");
}

// A damaged or unusable file takes the failure path whatever the fail mode,
// after the alerts its reader or the texture object raise (recorded here, and
// returning, as in an unattended or fuzz run), or with a log line where the
// file is simply not an image the texture layer reads.
TEST_F(Textures, BadContentRaisesItsAlertsAndTakesTheFailMode)
{
	using fixtures::Alert;
	// Alerts are recorded instead of shown; take() hands over what was recorded so far, so each
	// case checks only its own.
	fixtures::RecordedAlerts alerts;
	std::string cut = png_bytes(16, 16);
	// Half a PNG keeps a valid header but breaks off in the image data, which sends libpng into
	// its error path.
	cut.resize(cut.size() / 2);
	struct Bad {
		const char* name;
		std::string bytes;
		// Built from the path because the expected alert texts contain it.
		std::vector<Alert> (*alerts)(const std::string& path);
		const char* logged; // or null
	} const bad[] = {
		{"cut.png", cut,
		 [](const std::string& path) {
			 return std::vector<Alert>{{1, "PNG error!", "", path, ""},
						   {3, "PING-FILE ERROR!", "setjmp(png_ptr->jmpbuf", path, ""}};
		 },
		 nullptr},
		{"odd.dds", dds_bytes(12, 12, true),
		 [](const std::string& path) {
			 return std::vector<Alert>{
				 {2, "Error: the texture", path, "is DDS but its size is not power of 2.", ""}};
		 },
		 nullptr},
		{"deep.bmp", fixtures::make_bmp(2, 2, std::vector<uint8_t>(12, 1), 32),
		 [](const std::string& path) {
			 return std::vector<Alert>{
				 {2, "Wrong bitmap color depth for texture!", "We need 24-bit color.", "", path}};
		 },
		 nullptr},
		{"packed.bmp", fixtures::make_bmp(2, 2, std::vector<uint8_t>(12, 1), 24, 1),
		 [](const std::string& path) {
			 return std::vector<Alert>{{2, "Bitmap is compressed!", "", "", path}};
		 },
		 nullptr},
		{"flat.dds", dds_bytes(16, 16, false), [](const std::string&) { return std::vector<Alert>{}; },
		 "must hold a full mipmap chain"},
		{"text.png", "not an image at all", [](const std::string&) { return std::vector<Alert>{}; },
		 "is not a DDS, BMP or PNG image"},
		{"empty.png", "", [](const std::string&) { return std::vector<Alert>{}; },
		 "is too short to be an image"},
		{"tiny.png", "\x89PN", [](const std::string&) { return std::vector<Alert>{}; },
		 "is too short to be an image"},
	};
	// Slots 50 to 57, one per bad file.
	int slot = 50;
	for (const Bad& b : bad) {
		SCOPED_TRACE(b.name);
		LogCapture log;
		const std::string path = file(b.name, b.bytes);
		EXPECT_EQ(tman.load_texture(tex_fail_silent, slot, 0x402 | 0x400, 2, path), 0);
		EXPECT_EQ(tman.tex_dx_tot(slot), 2.0f);
		// Zero video memory shows the failed file put nothing on the GPU.
		EXPECT_EQ(at(slot++)->vram_bytes, 0);
		std::vector<Alert> seen = alerts.take();
		const std::vector<Alert> want = b.alerts(path);
		// libpng's own message is its business.
		if (!seen.empty() && seen[0].t1 == "PNG error!" && !seen[0].t2.empty())
			seen[0].t2.clear();
		EXPECT_EQ(seen, want);
		// Where a case names a log reason, both the reason and the file name must appear in the
		// log.
		if (b.logged) {
			EXPECT_NE(log.text().find(b.logged), std::string::npos) << log.text();
			EXPECT_NE(log.text().find(b.name), std::string::npos) << log.text();
		}
	}
}

// "Too large a texture!" is what an image with a side above 4096 gets, from
// each reader, before anything is allocated for its pixels; then the failure
// path.
TEST_F(Textures, AnImageAbove4096IsTooLarge)
{
	using fixtures::Alert;
	fixtures::RecordedAlerts alerts;
	// Bytes 18 and 22 are the BMP header's width and height; the header then claims 40000 x 40000
	// while holding three bytes of pixels.
	std::string claims_huge = fixtures::make_bmp(1, 1, {1, 2, 3});
	fixtures::put32(claims_huge, 18, 40000);
	fixtures::put32(claims_huge, 22, 40000);
	const std::pair<const char*, std::string> files[] = {
		{"wide.png", png_bytes(4097, 1, PNG_COLOR_TYPE_RGB)},
		{"tall.bmp", fixtures::make_bmp(1, 4097, std::vector<uint8_t>(3 * 4097, 7))},
		{"huge.bmp", claims_huge},
		{"broad.dds", fixtures::make_dds(8192, 4, "DXT1", 0x4, true, false, "")},
	};
	int slot = 70;
	for (const auto& [name, bytes] : files) {
		SCOPED_TRACE(name);
		const std::string path = file(name, bytes);
		// The installer mode sets instl_load_fail to 1 and it is not cleared between cases, so it
		// works as a flag, not a counter.
		EXPECT_EQ(tman.load_texture(tex_fail_installer, slot, 0x402 | 0x400, 2, path), 0);
		EXPECT_EQ(tman.tex_dx_tot(slot++), 2.0f);
		EXPECT_EQ(alerts.take(),
			  (std::vector<Alert>{{1, "Too large a texture!", "I can't load this!", "", path}}));
		EXPECT_EQ(tman.instl_load_fail, 1);
	}
	// 4096 itself is not too large.
	const std::string edge = file("edge.png", png_bytes(4096, 1, PNG_COLOR_TYPE_RGB));
	EXPECT_EQ(tman.load_texture(tex_fail_installer, slot, 0x402 | 0x400, 2, edge), slot);
	// After the takes above, nothing new was recorded for the 4096-wide edge.
	EXPECT_EQ(alerts.seen, std::vector<Alert>{});
}

// A file that is there but cannot be read says why in the log: the fatal
// alert calls any unusable texture missing.
TEST_F(Textures, AnUnreadableTextureSaysWhyInTheLog)
{
	const std::string folder = dir_ / "folder.png", fifo = dir_ / "fifo.png";
	// A folder and a named pipe, both with a .png name; opening the pipe for reading in the usual
	// blocking way would wait for a writer.
	ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	const struct {
		std::string path;
		const char* why;
	} cases[] = {
		{folder, "cannot be read: it is a folder"},
		{fifo, "cannot be read: it is not a plain file"},
	};
	int slot = 58;
	for (const auto& c : cases) {
		SCOPED_TRACE(c.path);
		LogCapture log;
		EXPECT_EQ(tman.load_texture(tex_fail_silent, slot++, 0x402, 2, c.path), 0);
		EXPECT_NE(log.text().find(c.why), std::string::npos) << log.text();
	}
}

// ---------------------------------------------------------------------------
// Sizes

TEST_F(Textures, A300By200PngIsPaddedTo512By256WithAWarning)
{
	const std::string path = file("odd.png", png_bytes(300, 200));
	{
		LogCapture log;
		// 300 is rounded up to 512 and 200 to 256, and the warning names the file.
		EXPECT_EQ(tman.load_texture(tex_fail_silent, 60, 0x402, 2, path), 60);
		EXPECT_EQ(log.count("WARNING: texture " + path +
				    " has a size that is not a power of 2; it may not render correctly.\n"),
			  1u);
	}
	EXPECT_EQ(uploaded_size(), std::make_pair(512, 256));
	EXPECT_EQ(tman.tex_dx_tot(60), 512.0f);
	EXPECT_EQ(tman.tex_dy_tot(60), 256.0f);
	// The source size is kept beside the padded one: 300 x 200 inside 512 x 256.
	EXPECT_EQ(at(60)->src_width, 300);
	EXPECT_EQ(at(60)->src_height, 200);
	// 512 x 256 RGBA is 524288 bytes, counted at the padded size.
	EXPECT_EQ(at(60)->vram_bytes, 512 * 256 * 4);
	// With either flag the same padded load logs no warning; slot 61 takes both loads, the second
	// as a reload.
	for (const int quiet : {0x20000, 0x40000}) {
		LogCapture log;
		EXPECT_EQ(tman.load_texture(tex_fail_silent, 61, 0x402 | quiet, 2, path), 61);
		EXPECT_FALSE(log.contains("WARNING")) << quiet;
	}
}

struct ScaleCase {
	int tex_res;
	int flags;
	int side; // of the square PNG
	int uploaded;
};

TEST_F(Textures, ResolutionRatioAndFlagsScaleFileImages)
{
	const std::string big = file("big.png", png_bytes(1024, 1024, PNG_COLOR_TYPE_RGB));
	const std::string dot = file("dot.png", png_bytes(1, 1, PNG_COLOR_TYPE_RGB));
	// Traces: setting 4 is ratio 1/2, so 0x401 sends 1024 up at 512 while 0x100401 gives 256;
	// setting 2 is 1/8, 128, and 0x100401 gives 64; a 1 x 1 image at setting 0 stays 1.
	const ScaleCase cases[] = {
		{4, 0x401, 1024, 512},	{4, 0x80401, 1024, 1024}, {4, 0x100401, 1024, 256}, {4, 0x200401, 1024, 1024},
		{5, 0x401, 1024, 1024}, {0, 0x401, 1, 1},	  {0, 0x80401, 1024, 64},   {2, 0x100401, 1024, 64},
	};
	for (const ScaleCase& c : cases) {
		SCOPED_TRACE(testing::Message() << c.tex_res << " " << std::hex << c.flags);
		reno.tex_res = c.tex_res;
		clear_calls();
		EXPECT_EQ(tman.load_texture(tex_fail_silent, 62, c.flags, 2, c.side == 1 ? dot : big), 62);
		EXPECT_EQ(uploaded_size(), std::make_pair(c.uploaded, c.uploaded));
		// Unloading between rows makes every load a fresh one, not an in-place reload of the
		// previous row.
		tman.unload_texture(62);
	}
}

TEST_F(Textures, TheResolutionRatioFollowsTheSetting)
{
	// Settings 0 to 5 give 1/32 up to 1; the out-of-range -1 and 9 both give 1.
	const std::pair<int, float> table[] = {{0, 1 / 32.0f}, {1, 1 / 16.0f}, {2, 1 / 8.0f}, {3, 1 / 4.0f},
					       {4, 1 / 2.0f},  {5, 1.0f},      {-1, 1.0f},    {9, 1.0f}};
	for (const auto& [setting, ratio] : table) {
		reno.tex_res = setting;
		EXPECT_EQ(tman.scale_rat(), ratio) << setting;
	}
}

TEST_F(Textures, ADdsAtQuarterResolutionSkipsItsTopLevels)
{
	const std::string path = file("chain.dds", dds_bytes(1024, 1024, true));
	reno.tex_res = 3;
	// Setting 3 is ratio 1/4, so the 1024 chain starts at 256 and its two top levels are skipped.
	EXPECT_EQ(tman.load_texture(tex_fail_silent, 63, 0x442, 2, path), 63);
	const auto levels = calls_starting("glCompressedTexImage2D(");
	// Levels 256, 128, ..., 1 are nine, numbered again from 0.
	ASSERT_EQ(levels.size(), 9u); // 256 x 256 down to 1 x 1
	for (int l = 0; l < 9; ++l) {
		const auto a = args_of(levels[size_t(l)]);
		const int side = 256 >> l;
		EXPECT_EQ(a[1], std::to_string(l));
		EXPECT_EQ(a[2], std::to_string(GL_COMPRESSED_RGB_S3TC_DXT1_EXT));
		EXPECT_EQ(a[3], std::to_string(side));
		// Argument 6 is the byte count: DXT1 stores 8 bytes per 4 x 4 block, so 256 gives 64 x 64
		// blocks, 32768 bytes, and 2 or 1 give one block, 8 bytes.
		EXPECT_EQ(a[6], std::to_string(((side + 3) / 4) * ((side + 3) / 4) * 8));
	}
	// The reported source width is the first level kept, not the file's 1024.
	EXPECT_EQ(at(63)->src_width, 256);
	EXPECT_EQ(count("glTexImage2D"), 0u);

	// Without 0x40 only the first level remaining goes up.
	clear_calls();
	EXPECT_EQ(tman.load_texture(tex_fail_silent, 64, 0x402, 2, path), 64);
	EXPECT_EQ(count("glCompressedTexImage2D("), 1u);
	EXPECT_EQ(uploaded_size("glCompressedTexImage2D("), std::make_pair(256, 256));
}

// ---------------------------------------------------------------------------
// Formats, targets and parameters

struct FormatCase {
	int flags;
	int srgb;
	int internal, format, type;
};

TEST_F(Textures, TheColourEnumAndFlagsChooseTheFormats)
{
	// Each row is a flag word and the formats its one upload must carry; the 0x8402 rows show sRGB
	// is used only when framebuffer_srgb is on, with plain GL_RGBA otherwise.
	const FormatCase cases[] = {
		{0x401, 0, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
		{0x402, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
		{0x403, 0, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
		{0x404, 0, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
		{0x406, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
		{0x407, 0, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE},
		{0x408, 0, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE},
		{0x409, 0, GL_RED, GL_RED, GL_UNSIGNED_BYTE},
		{0x40A, 0, GL_RG, GL_RG, GL_UNSIGNED_BYTE},
		{0x40F, 0, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
		{0x2401, 0, GL_RGB16F, GL_RGB, GL_FLOAT},
		{0x2402, 0, GL_RGBA16F, GL_RGBA, GL_FLOAT},
		{0x2403, 0, GL_ALPHA16F_ARB, GL_ALPHA, GL_FLOAT},
		{0x2409, 0, GL_R16F, GL_RED, GL_FLOAT},
		{0x240A, 0, GL_RG16F, GL_RG, GL_FLOAT},
		{0x8401, 1, GL_SRGB, GL_RGB, GL_UNSIGNED_BYTE},
		{0x8402, 1, GL_SRGB_ALPHA, GL_RGBA, GL_UNSIGNED_BYTE},
		{0x8402, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
		{0x4401, 0, GL_RGB16I, GL_RGB_INTEGER, GL_UNSIGNED_BYTE},
		{0x4402, 0, GL_RGBA16I, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE},
		{0x4403, 0, GL_ALPHA16I_EXT, GL_ALPHA_INTEGER_EXT, GL_UNSIGNED_BYTE},
		{0x4409, 0, GL_R16I, GL_RED_INTEGER, GL_UNSIGNED_BYTE},
		{0x440A, 0, GL_RG16I, GL_RG_INTEGER, GL_UNSIGNED_BYTE},
		{0x10401, 0, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
		{0x10402, 0, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
		{0x18402, 1, GL_SRGB_ALPHA, GL_RGBA, GL_UNSIGNED_BYTE},
	};
	for (const FormatCase& c : cases) {
		SCOPED_TRACE(testing::Message() << std::hex << c.flags << " srgb " << c.srgb);
		glExt.framebuffer_srgb = c.srgb;
		clear_calls();
		// A null pixel pointer still creates the texture: one 8 x 4 upload with no data.
		ASSERT_EQ(tman.load_texture_mem_idx(70, c.flags, nullptr, 8, 4, 1, "fmt"), 70);
		EXPECT_EQ(calls_starting("glTexImage2D("),
			  std::vector<std::string>{gl_call("glTexImage2D", GL_TEXTURE_2D, 0, c.internal, 8, 4, 0,
							   c.format, c.type, nullptr)});
		EXPECT_EQ(at(70)->tex_format, c.format);
		// Only the depth format also gets the comparison mode and function.
		const bool depth = c.format == GL_DEPTH_COMPONENT;
		EXPECT_EQ(count(gl_call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE,
					GL_COMPARE_REF_TO_TEXTURE)),
			  depth ? 1u : 0u);
		EXPECT_EQ(count(gl_call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL)),
			  depth ? 1u : 0u);
		tman.unload_texture(70);
	}
}

TEST_F(Textures, ColourEnum0IsFatal)
{
	// Bad arguments end the process with code 1; the non-power-of-2 case ends it with 0.
	EXPECT_EXIT(tman.load_texture_mem_idx(71, 0x400, nullptr, 4, 4, 1, "bad"), testing::ExitedWithCode(1),
		    "BAD color enum for tman - see tman.h for valid colors!  We cannot pass 0.");
	EXPECT_EXIT(tman.load_texture_mem_idx(71, 0x1000000, nullptr, 4, 4, 1, "bad"), testing::ExitedWithCode(1),
		    "Trying to bind an invalid filter type!\nbad\nvalue:\n16777216");
	EXPECT_EXIT(tman.load_texture_mem_idx(71, 0x401, nullptr, 9000, 4, 1, "huge"), testing::ExitedWithCode(1),
		    "Trying to create a texture either less than 1 or greater than the hw size!\nhuge\nvalue:\n9000");
	EXPECT_EXIT(tman.load_texture_mem_idx(71, 0, nullptr, 3, 4, 1, "npot"), testing::ExitedWithCode(0),
		    "Error: texture buffer has non-power-of-2 dims\nnpot");
}

TEST_F(Textures, ThreeDCubeAndArrayTargets)
{
	// The 0x800 flag with two slices makes a 3D texture: one glTexImage3D, clamped along R and
	// bound once.
	ASSERT_EQ(tman.load_texture_mem_idx(72, 0x411 | 0x800, nullptr, 4, 4, 2, "vol"), 72);
	EXPECT_EQ(calls_starting("glTexImage3D("),
		  std::vector<std::string>{gl_call("glTexImage3D", GL_TEXTURE_3D, 0, GL_RGB, 4, 4, 2, 0, GL_RGB,
						   GL_UNSIGNED_BYTE, nullptr)});
	EXPECT_EQ(count(gl_call("glTexParameteri", GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE)), 1u);
	EXPECT_EQ(count("glBindTexture(" + std::to_string(GL_TEXTURE_3D) + ", "), 1u);
	// The bind cache for unit 0's 3D target holds the new name after the load.
	EXPECT_EQ(o_tex_3d[0], at(72)->gl_name.load());

	clear_calls();
	ASSERT_EQ(tman.load_texture_mem_idx(73, 0x431, nullptr, 4, 4, 3, "arr"), 73);
	EXPECT_EQ(calls_starting("glTexImage3D("),
		  std::vector<std::string>{gl_call("glTexImage3D", GL_TEXTURE_2D_ARRAY_EXT, 0, GL_RGB, 4, 4, 3, 0,
						   GL_RGB, GL_UNSIGNED_BYTE, nullptr)});

	// A cube with a chain: six faces per level, the data moving on face by
	// face, down to 1 x 1.
	clear_calls();
	// Six faces of 4 x 4, 2 x 2 and 1 x 1 RGB pixels, 21 pixels each: 378 bytes; the load takes
	// the buffer over.
	unsigned char* faces = static_cast<unsigned char*>(calloc(6 * (16 + 4 + 1) * 3, 1));
	ASSERT_EQ(tman.load_texture_mem_idx(74, 0x461, faces, 4, 4, 1, "cube"), 74);
	const auto uploads = calls_starting("glTexImage2D(");
	// Three levels times six faces; entry i is level i / 6 and face i % 6, so entry 7 is level 1
	// on the face after POSITIVE_X.
	ASSERT_EQ(uploads.size(), 18u);
	for (size_t i = 0; i < uploads.size(); ++i) {
		const int level = int(i / 6), face = int(i % 6), side = 4 >> level;
		EXPECT_EQ(uploads[i], with_data(gl_call("glTexImage2D", GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level,
							GL_RGB, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr)));
	}
	EXPECT_EQ(
		count(gl_call("glTexParameteri", GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR)),
		1u);
	EXPECT_EQ(at(74)->mem_pixels, nullptr); // taken over and freed by the load
}

struct ParamCase {
	int flags;
	int wrap_s, wrap_t, min, mag;
};

TEST_F(Textures, WrapAndFilterFollowTheFlags)
{
	// The rows show 0x80 choosing nearest filtering, 0x40 a mipmap minification filter, 0x800
	// clamping both directions and 0x1000 only S.
	const ParamCase cases[] = {
		{0x401, GL_REPEAT, GL_REPEAT, GL_LINEAR, GL_LINEAR},
		{0xC01, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR},
		{0x1401, GL_CLAMP_TO_EDGE, GL_REPEAT, GL_LINEAR, GL_LINEAR},
		{0x481, GL_REPEAT, GL_REPEAT, GL_NEAREST, GL_NEAREST},
		{0x4C1, GL_REPEAT, GL_REPEAT, GL_NEAREST, GL_NEAREST},
		{0x441, GL_REPEAT, GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
	};
	// With anisotropy available the anisotropy parameter is set to 1.0 between the wrap and filter
	// parameters.
	glExt.aniso_avail = 1;
	for (const ParamCase& c : cases) {
		SCOPED_TRACE(testing::Message() << std::hex << c.flags);
		clear_calls();
		ASSERT_EQ(tman.load_texture_mem_idx(75, c.flags, nullptr, 4, 4, 1, "p"), 75);
		const std::vector<std::string> expected = {
			gl_call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, c.wrap_s),
			gl_call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, c.wrap_t),
			gl_call("glTexParameterf", GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f),
			gl_call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, c.min),
			gl_call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, c.mag)};
		// Nothing else: not Apple's storage hint (0x85B6), which other GLs
		// do not know.
		std::vector<std::string> params = calls_starting("glTexParameter");
		// Compared whole, so any extra or reordered parameter call fails the row.
		EXPECT_EQ(params, expected);
		// With a chain made by halving: levels 4 x 4, 2 x 2, 1 x 1.
		EXPECT_EQ(count("glTexImage2D("), (c.flags & 0x40) ? 3u : 1u);
		tman.unload_texture(75);
	}
}

TEST_F(Textures, TheGlFlushesUploadsWhenItLacksTwoChannelTextures)
{
	// Without two-channel texture support the load ends with one glFlush; with it, none.
	glExt.texture_rg = 0;
	ASSERT_EQ(tman.load_texture_mem_idx(76, 0x401, nullptr, 4, 4, 1, "f"), 76);
	EXPECT_EQ(count("glFlush"), 1u);
	glExt.texture_rg = 1;
	clear_calls();
	ASSERT_EQ(tman.load_texture_mem_idx(77, 0x401, nullptr, 4, 4, 1, "f"), 77);
	EXPECT_EQ(count("glFlush"), 0u);
}

// ---------------------------------------------------------------------------
// Scratch image

TEST_F(Textures, AScratchImageTextureMustFitTheScratchImage)
{
	// 2048 x 2048 x 3 bytes is 12582912, which the test expects to fit in the scratch buffer;
	// names starting with "scratch_array" load from that image.
	memset(scratch_array, 0x11, 2048 * 2048 * 3);
	scratch_dx = scratch_dy = 2048; // 12 MiB of RGB
	EXPECT_EQ(tman.load_texture(tex_fail_silent, 80, 0x401, 2, "scratch_array-fits"), 80);
	EXPECT_EQ(tman.tex_dx_tot(80), 2048.0f);
	// Twice the size no longer fits, and the load exits as fatal even in the silent mode.
	scratch_dx = 4096; // 24 MiB: beyond the buffer
	EXPECT_EXIT(tman.load_texture(tex_fail_silent, 81, 0x401, 2, "scratch_array-big"), testing::ExitedWithCode(0),
		    "Trying to load a texture that you do not have!.*\n.*\n.*\nscratch_array-big");
}

// ---------------------------------------------------------------------------
// Sharing, slots and references

TEST_F(Textures, OnePathOneObject)
{
	ASSERT_EQ(mkdir((dir_ / "x").c_str(), 0700), 0);
	ASSERT_EQ(mkdir((dir_ / "x/y").c_str(), 0700), 0);
	file("x/t.png", png_bytes(4, 4));
	// The "x/y/.." step is folded away, so both spellings share one object, one upload and one
	// path entry.
	TEX_obj* a = tman.load_texture_obj(tex_fail_fatal, 0x220802, 2, dir_ / "x/y/../t.png", 1);
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(a->slot, tman_first_dynamic_slot);
	EXPECT_EQ(a->name, dir_ / "x/t.png");
	TEX_obj* b = tman.load_texture_obj(tex_fail_fatal, 0x220802, 2, dir_ / "x/t.png", 1);
	EXPECT_EQ(b, a);
	EXPECT_EQ(a->ref_count, 2);
	EXPECT_EQ(count("glTexImage2D("), 1u);
	EXPECT_EQ(tman.path_to_slot.size(), 1u);
	// Slot 0 asks for the shared object: the call returns its dynamic slot and adds a reference,
	// making three.
	EXPECT_EQ(tman.load_texture(tex_fail_fatal, 0, 0x220802, 2, dir_ / "x/t.png"), a->slot);
	EXPECT_EQ(a->ref_count, 3);

	// No '/' before the first "/..": the path stays as it is.
	TEX_obj* rel = tman.load_texture_obj(tex_fail_silent, 0x402, 2, "a/../b.png", 1);
	EXPECT_EQ(rel->name, "a/../b.png");
	EXPECT_EQ(tman.path_to_slot.count("a/../b.png"), 1u);
	EXPECT_EQ(tman.load_texture_obj(tex_fail_silent, 0x402, 2, "", 1), nullptr);
	EXPECT_EQ(tman.load_texture(tex_fail_silent, 0, 0x402, 2, ""), 0);

	// The last release takes the texture out of the manager and deletes its name.
	const GLuint name = GLuint(a->gl_name.load());
	const int slot = a->slot;
	// Each release drops one of the three references; the object leaves its slot and the path
	// table only on the third.
	a->release_kill();
	a->release_kill();
	EXPECT_EQ(at(slot), a);
	a->release_kill();
	EXPECT_EQ(at(slot), nullptr);
	EXPECT_EQ(tman.path_to_slot.count(dir_ / "x/t.png"), 0u);
	// The last release deletes exactly one GL name, the object's own.
	EXPECT_EQ(FakeGL::get().deleted_textures, std::vector<GLuint>{name});
}

TEST_F(Textures, DynamicSlotsFillTheFirstHoleThenGrowTheTable)
{
	TEX_obj* t[3];
	for (int i = 0; i < 3; ++i)
		t[i] = tman.load_texture_mem_obj(0x220C03, nullptr, 8, 8, 1, "fontmgr");
	// With an empty table the three memory objects take consecutive slots, the third at 1046.
	EXPECT_EQ(t[2]->slot, 1046);
	t[1]->release_kill();
	EXPECT_EQ(at(1045), nullptr);
	// The released middle slot, 1045, is the first hole, so the next object reuses it and the
	// table stays at 1047 entries.
	TEX_obj* hole = tman.load_texture_mem_obj(0x220C03, nullptr, 8, 8, 1, "fontmgr");
	EXPECT_EQ(hole->slot, 1045);
	ASSERT_EQ(tman.slots.size(), 1047u);
	// With no hole left the table grows by one entry, to 1048.
	TEX_obj* grown = tman.load_texture_mem_obj(0x220C03, nullptr, 8, 8, 1, "fontmgr");
	EXPECT_EQ(grown->slot, 1047);
	EXPECT_EQ(tman.slots.size(), 1048u);
	EXPECT_TRUE(tman.path_to_slot.empty()); // memory objects have no path
}

TEST_F(Textures, FixedSlotEdges)
{
	const std::string path = file("t.png", png_bytes(4, 4));
	// A fixed-slot load keeps no path entry, so the same file can later be loaded as a shared
	// object.
	EXPECT_EQ(tman.load_texture(tex_fail_silent, 1044, 0x402, 2, path), 1044);
	EXPECT_TRUE(tman.path_to_slot.empty());
	// Queries outside the table or on an empty slot give 0 rather than failing; unloading an empty
	// slot does nothing.
	EXPECT_EQ(tman.tex_dx_tot(1043), 0.0f);
	EXPECT_EQ(tman.tex_dx_tot(99999), 0.0f);
	EXPECT_EQ(tman.tex_dy_tot(-1), 0.0f);
	EXPECT_EQ(tman.tex_loaded(1043), 0);
	EXPECT_EQ(tman.tex_loaded(1044), 1);
	tman.unload_texture(1043); // empty: nothing happens
	tman.unload_texture(99);
	// 1045 is beyond the slots load_texture accepts, and load time 3 is outside the accepted ones;
	// both are fatal.
	EXPECT_EXIT(tman.load_texture(tex_fail_silent, 1045, 0x402, 2, path), testing::ExitedWithCode(1),
		    "Trying to bind too low or high a manual_ref!\n.*t.png\nvalue:\n1045");
	EXPECT_EXIT(tman.load_texture(tex_fail_silent, 10, 0x402, 3, path), testing::ExitedWithCode(1),
		    "Trying to create an invalid texture load_time!\n.*t.png\nvalue:\n3");
	// Binding an empty slot is fatal.
	EXPECT_EXIT(tman.bind_ref(12, 0, 0), testing::ExitedWithCode(1), "Null texture - how\\?\n\nref=    12");
	TEX_obj* dyn = tman.load_texture_obj(tex_fail_silent, 0x402, 2, path, 1);
	EXPECT_EXIT(tman.unload_texture(dyn->slot), testing::ExitedWithCode(1),
		    "Error: dynamic textures should be released, not unloaded.\n.*t.png\n1045.000000");
}

TEST_F(Textures, AReleaseOffTheMainThreadQueuesTheNameForTheEndOfTheFrame)
{
	// Once threads are marked as started, a release from another thread empties the slot at once
	// but queues the GL name instead of deleting it.
	THREAD_mark_inited(1);
	TEX_obj* t = tman.load_texture_mem_obj(0x220C03, nullptr, 8, 8, 1, "fontmgr");
	const GLuint name = GLuint(t->gl_name.load());
	ASSERT_NE(name, 0u);
	std::thread([t] { t->release_kill(); }).join();
	EXPECT_EQ(at(1044), nullptr);
	EXPECT_TRUE(FakeGL::get().deleted_textures.empty());
	// Binding the name first shows the deletion also clears the bind cache entry that held it.
	TEX_bind_ref(int(name), 0, 0, GL_TEXTURE_2D); // cached as bound
	TEX_obj::delete_some_texes();
	EXPECT_EQ(FakeGL::get().deleted_textures, std::vector<GLuint>{name});
	EXPECT_EQ(o_tex_2d[0], -1); // a later texture may get the name again
	// The queue was emptied by the first call, so nothing more is deleted.
	TEX_obj::delete_some_texes();
	EXPECT_EQ(FakeGL::get().deleted_textures.size(), 1u);
}

TEST_F(Textures, AReloadOffTheMainThreadFillsAFreshNameAndQueuesTheOld)
{
	THREAD_mark_inited(1);
	ASSERT_EQ(tman.load_texture_mem_idx(90, 0x401, nullptr, 4, 4, 1, "w"), 90);
	const int old_name = at(90)->gl_name;
	clear_calls();
	int result = -1;
	// A reload from another thread gets a fresh name, binds it, uploads whole and binds 0 again;
	// the old name waits in the queue for the main thread.
	std::thread([&result] { result = tman.load_texture_mem_idx(90, 0x401, nullptr, 4, 4, 1, "w"); }).join();
	EXPECT_EQ(result, 90);
	const int new_name = at(90)->gl_name;
	EXPECT_NE(new_name, old_name);
	EXPECT_EQ(count("glGenTextures"), 1u);
	EXPECT_EQ(count(gl_call("glBindTexture", GL_TEXTURE_2D, new_name)), 1u);
	EXPECT_EQ(count(gl_call("glBindTexture", GL_TEXTURE_2D, 0)), 1u);
	EXPECT_EQ(count("glTexImage2D("), 1u); // no in-place update away from the main thread
	EXPECT_TRUE(FakeGL::get().deleted_textures.empty());
	TEX_obj::delete_some_texes();
	EXPECT_EQ(FakeGL::get().deleted_textures, std::vector<GLuint>{GLuint(old_name)});
}

TEST_F(Textures, APoolJobDropsItsReferenceWithoutDeleting)
{
	TEX_obj* t = tman.load_texture_mem_obj(0x220C03, nullptr, 8, 8, 1, "job");
	t->queued = 1;
	// Run as a pool job, the object clears queued and drops its reference to 0, yet stays in its
	// slot.
	EXPECT_EQ(t->do_it(0), 0);
	EXPECT_EQ(t->queued, 0);
	EXPECT_EQ(t->ref_count, 0);
	EXPECT_EQ(at(t->slot), t);
	EXPECT_STREQ(t->get_debug_name(), "job");
	// Retaining what was released to 0 is a fault.
	EXPECT_EXIT(t->retain(), testing::ExitedWithCode(1), "Ref count never went positive\n\njob");
	t->ref_count = 1;
	t->retain();
	EXPECT_EQ(t->ref_count, 2);
}

TEST_F(Textures, UnloadDestroysAFixedSlotWhateverItsCount)
{
	ASSERT_EQ(tman.load_texture_mem_idx(91, 0x401, nullptr, 4, 4, 1, "u"), 91);
	// Even with a second reference the unload removes the slot and deletes its name.
	at(91)->retain();
	const GLuint name = GLuint(at(91)->gl_name.load());
	tman.unload_texture(91);
	EXPECT_EQ(at(91), nullptr);
	EXPECT_EQ(FakeGL::get().deleted_textures, std::vector<GLuint>{name});
}

// ---------------------------------------------------------------------------
// Reloads and binding

TEST_F(Textures, ASameSizeReloadKeepsItsNameAndUpdatesInPlace)
{
	const std::string a = file("a.png", png_bytes(4, 4, PNG_COLOR_TYPE_RGBA, 0x10));
	const std::string b = file("b.png", png_bytes(4, 4, PNG_COLOR_TYPE_RGBA, 0x90));
	const std::string c = file("c.png", png_bytes(8, 8, PNG_COLOR_TYPE_RGBA, 0x90));
	ASSERT_EQ(tman.load_texture(tex_fail_silent, 95, 0x402, 2, a), 95);
	const int name = at(95)->gl_name;
	clear_calls();
	// Same size, same format: the existing name is kept and the new pixels go up with one
	// glTexSubImage2D, nothing generated or deleted.
	ASSERT_EQ(tman.load_texture(tex_fail_silent, 95, 0x402, 2, b), 95);
	EXPECT_EQ(at(95)->gl_name, name);
	EXPECT_EQ(count("glGenTextures"), 0u);
	EXPECT_EQ(count("glTexImage2D("), 0u);
	EXPECT_EQ(calls_starting("glTexSubImage2D("),
		  std::vector<std::string>{with_data(gl_call("glTexSubImage2D", GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA,
							     GL_UNSIGNED_BYTE, nullptr))});
	EXPECT_TRUE(FakeGL::get().deleted_textures.empty());

	// Another size: a full upload, still under the same name.
	clear_calls();
	ASSERT_EQ(tman.load_texture(tex_fail_silent, 95, 0x402, 2, c), 95);
	EXPECT_EQ(at(95)->gl_name, name);
	EXPECT_EQ(uploaded_size(), std::make_pair(8, 8));
	EXPECT_EQ(count("glTexSubImage2D("), 0u);

	// Without sub-image updates the same size is uploaded whole.
	glExt.subtex_avail = 0;
	clear_calls();
	// With sub-image updates off, even a same-size reload goes up whole.
	ASSERT_EQ(tman.load_texture(tex_fail_silent, 95, 0x402, 2, c), 95);
	EXPECT_EQ(count("glTexImage2D("), 1u);
	EXPECT_EQ(count("glTexSubImage2D("), 0u);
}

TEST_F(Textures, AReloadAfterAFailedLoadUploadsWhole)
{
	// The grey stand-in reports 2 x 2 RGB but holds no image to update.
	ASSERT_EQ(tman.load_texture(tex_fail_silent, 96, 0x401, 2, dir_ / "none.png"), 0);
	const std::string two = file("two.png", png_bytes(2, 2, PNG_COLOR_TYPE_RGB));
	clear_calls();
	ASSERT_EQ(tman.load_texture(tex_fail_silent, 96, 0x401, 2, two), 96);
	EXPECT_EQ(count("glTexImage2D("), 1u);
	EXPECT_EQ(count("glTexSubImage2D("), 0u);
	// 2 x 2 RGB is 12 bytes, counted from the real upload.
	EXPECT_EQ(at(96)->vram_bytes, 12);
}

TEST_F(Textures, BindingGoesThroughTheCache)
{
	ASSERT_EQ(tman.load_texture_mem_idx(97, 0x401, nullptr, 4, 4, 1, "b"), 97);
	const int name = at(97)->gl_name;
	// The load leaves the texture bound on unit 0, so binding it there again sends nothing.
	EXPECT_EQ(o_tex_2d[0], name); // the load bound it
	clear_calls();
	tman.bind_ref(97, 0, 0);
	EXPECT_EQ(calls(), "");
	// Unit 2 selects GL_TEXTURE2, binds, then returns to unit 0; the repeated bind finds the cache
	// already holding the name and sends nothing.
	tman.bind_ref(97, 2, 0);
	tman.bind_ref(97, 2, 0);
	EXPECT_EQ(calls(), gl_call("glActiveTexture", GL_TEXTURE2) + "\n" +
				   gl_call("glBindTexture", GL_TEXTURE_2D, name) + "\n" +
				   gl_call("glActiveTexture", GL_TEXTURE0) + "\n");
}

// ---------------------------------------------------------------------------
// Progress

TEST_F(Textures, ProgressIsShownWhenLoadsAreMoreThanASecondApart)
{
	auto load = [](int slot, tex_load_time when, const std::string& path, double after) {
		g_now_us += uint64_t(after * 1000000.0);
		tman.load_texture(tex_fail_silent, slot, 0x402, when, path);
	};
	const std::string p = "/nonexistent/p.png";
	// Trace: the loads at 0 and 0.5 show nothing; shown.png, 2 s later, is shown; late.png, 0.9 s
	// after it, is not.
	load(10, 2, p, 0.0);
	load(11, 2, p, 0.5);
	EXPECT_TRUE(g_shown.empty());
	load(12, 2, "/nonexistent/shown.png", 2.0);
	load(13, 2, "/nonexistent/late.png", 0.9); // within a second of the previous
	// These slots never show progress even 2 s apart; neither does load time 1, nor the scratch
	// image, while slot 1008, 2 s later, does.
	for (const int quiet : {0, 3, 964, 989, 992, 1000, 1007})
		load(quiet, 2, p, 2.0);
	load(14, 1, p, 2.0);
	// A 2 x 2 scratch image fits the buffer, so its load succeeds.
	scratch_dx = scratch_dy = 2;
	load(15, 2, "scratch_array-x", 2.0);
	load(1008, 2, "/nonexistent/map.png", 2.0);
	EXPECT_EQ(g_shown, (std::vector<std::string>{"Loading bitmap /nonexistent/shown.png.",
						     "Loading bitmap /nonexistent/map.png."}));
}

// ---------------------------------------------------------------------------
// Start-up

class StartUp : public Textures {
protected:
	void SetUp() override
	{
		Textures::SetUp();
		// TEX_init looks for Resources/bitmaps relative to the working directory, so each start-up
		// test runs inside its own folder.
		ASSERT_NE(getcwd(cwd_, sizeof(cwd_)), nullptr);
		ASSERT_EQ(chdir(dir_.path().c_str()), 0);
	}
	void TearDown() override
	{
		// The old directory is restored before the base TearDown, so later tests do not run inside
		// a removed folder.
		ASSERT_EQ(chdir(cwd_), 0);
		Textures::TearDown();
	}
	// getcwd fails on a longer path, and the assertion then stops the test.
	char cwd_[4096];
};

TEST_F(StartUp, TheFixedTexturesWithoutBlackAndWhiteFiles)
{
	LogCapture log;
	tman.TEX_init();
	// The blank grey: 2 x 2 RGB from the scratch image.
	ASSERT_NE(at(3), nullptr);
	// 2 x 2 RGB is 12 bytes, all set to the grey value before upload.
	for (int i = 0; i < 12; ++i)
		EXPECT_EQ(scratch_array[i], 0x82);
	EXPECT_EQ(g_blank_gray, GLuint(at(3)->gl_name.load()));
	EXPECT_NE(g_blank_gray, 0u);
	EXPECT_EQ(calls_starting("glTexImage2D(").front(),
		  with_data(gl_call("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE,
				    nullptr)));
	// Black and white: silent stand-ins.
	for (const int s : {1, 2}) {
		ASSERT_NE(at(s), nullptr);
		EXPECT_EQ(tman.tex_loaded(s), 1);
		EXPECT_EQ(at(s)->vram_bytes, 0);
		EXPECT_EQ(at(s)->name, "Resources/bitmaps/" + std::string(s == 1 ? "black.png" : "white.png"));
	}
	EXPECT_EQ(log.text(), "");
	// The lines: an empty alpha chain of nine levels, then every level filled,
	// smallest first.
	std::vector<std::string> sub;
	// Expected updates, smallest first: i = 0 is level 8 at 1 x 1, i = 2 is level 6 at 4 x 2, i =
	// 8 is level 0 at 256 x 128; height is half the width but at least 1.
	for (int i = 0; i <= 8; ++i) {
		const int w = 1 << i, h = w / 2 > 1 ? w / 2 : 1;
		sub.push_back(with_data(gl_call("glTexSubImage2D", GL_TEXTURE_2D, 8 - i, 0, 0, w, h, GL_ALPHA,
						GL_UNSIGNED_BYTE, nullptr)));
	}
	EXPECT_EQ(calls_starting("glTexSubImage2D("), sub);
	const auto chain = calls_starting("glTexImage2D(3553, ");
	// One 2D upload for the grey, then the nine empty alpha levels of the lines texture.
	ASSERT_EQ(chain.size(), 1u + 9u);
	EXPECT_EQ(chain[1], gl_call("glTexImage2D", GL_TEXTURE_2D, 0, GL_ALPHA, 256, 128, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
				    nullptr));
	EXPECT_EQ(chain[9],
		  gl_call("glTexImage2D", GL_TEXTURE_2D, 8, GL_ALPHA, 1, 1, 0, GL_ALPHA, GL_UNSIGNED_BYTE, nullptr));
	// Slot 5 is the lines texture, 256 wide at level 0.
	EXPECT_EQ(tman.tex_dx_tot(5), 256.0f);
}

TEST_F(StartUp, BlackAndWhiteFromTheWorkingDirectory)
{
	ASSERT_EQ(mkdir("Resources", 0700), 0);
	ASSERT_EQ(mkdir("Resources/bitmaps", 0700), 0);
	write_file("Resources/bitmaps/black.png", png_bytes(2, 2, PNG_COLOR_TYPE_RGBA, 0));
	write_file("Resources/bitmaps/white.png", png_bytes(4, 4, PNG_COLOR_TYPE_RGBA, 255));
	tman.TEX_init();
	EXPECT_EQ(tman.tex_dx_tot(1), 2.0f);
	// 2 x 2 RGBA is 16 bytes of video memory.
	EXPECT_EQ(at(1)->vram_bytes, 16);
	EXPECT_EQ(tman.tex_dx_tot(2), 4.0f);
}

} // namespace
