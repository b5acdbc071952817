// The text-editing engine against a monospace host: characters 10 units wide,
// lines 10 high, a visible area 100 by 30 (ten characters, three lines) and,
// unless a case says otherwise, lines broken to 100 units.
//
// Most behaviour is one table: a text and a selection, a few steps (keys,
// typed characters, clicks, drags, changes from outside), and the text,
// selection, line starts and scroll that must result. Drawing and the
// wrapper have tests of their own. Every test also checks that the engine
// never called the host outside the text.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ui/edit/OGLE.h"
#include "mono_host.h"

namespace {

struct step {
	// The last two kinds act on the host rather than the engine: a width is only read at the next
	// Repaginate, and careless_fit turns on the host's fit_bytes for the rest of the case.
	enum kind_t { key, type, click, drag, outside, select, width, repaginate, careless_fit } kind = key;
	int a = 0, b = 0; // key byte and shift; selection or outside range; width
	float x = 0, y = 0;
	std::string bytes;
};

// Fills every field, so the helpers below need to pass only what their kind reads and leave the
// rest zero.
step make(step::kind_t kind, int a = 0, int b = 0, float x = 0, float y = 0, std::string bytes = "")
{
	step s;
	s.kind = kind;
	s.a = a;
	s.b = b;
	s.x = x;
	s.y = y;
	s.bytes = std::move(bytes);
	return s;
}

// An unshifted key. The table uses the codes as its case names show: 28 Left, 29 Right, 30 Up, 31
// Down, 1 Home, 4 End, 8 Backspace, 127 forward Delete.
step K(int key)
{
	return make(step::key, key, 0);
}
// b = 1 is the shift flag, so moves extend the selection instead of collapsing it.
step SK(int key)
{
	return make(step::key, key, 1);
}
// Bytes go through OGLE_Key_MBCS as one unit. A single byte such as "\b" is taken as a key, as one
// case checks.
step T(const std::string& s)
{
	return make(step::type, 0, 0, 0, 0, s);
}
// A point on a column and line of the unscrolled view: 2 units right of the
// column's left edge, in the middle of the line.
float col_x(int col)
{
	// Column 3 gives 32, inside the fourth character's cell, which spans 30 to 40.
	return static_cast<float>(col * 10 + 2);
}
float line_y(int line)
{
	return static_cast<float>(25 - 10 * line);
}
step Click(float x, float y)
{
	return make(step::click, 0, 0, x, y);
}
// a = 1 is passed to OGLE_Click as its extend flag. The mouse cases move the start or the end,
// depending on which side of the start the point falls.
step ShiftClick(float x, float y)
{
	return make(step::click, 1, 0, x, y);
}
// Continues the selection from the previous click. Drags in the table always follow a click in the
// same case.
step Drag(float x, float y)
{
	return make(step::drag, 0, 0, x, y);
}
// A replacement made by the host, as a paste or an undo would make it, not by typing. The engine
// must shift or clamp the selection around it.
step Outside(int s, int e, const std::string& bytes)
{
	return make(step::outside, s, e, 0, 0, bytes);
}
step Select(int s, int e)
{
	return make(step::select, s, e);
}
// Changes only the host's logical width. The line table stays as it was until a Repaginate step.
step Width(int w)
{
	return make(step::width, w);
}
step Repaginate()
{
	return make(step::repaginate);
}
step CarelessFit()
{
	return make(step::careless_fit);
}

// Marks want_active as not checked. Cases that leave it out get this value from the member's
// default.
constexpr int any = -1;

struct edit_case {
	const char* name;
	std::string text;
	int sel_start, sel_end; // given to OGLE_SetSelection: reversed makes the start active
	std::vector<step> steps;
	std::string want_text;
	// Compared with what OGLE_GetSelection reports, which is ordered with start no greater than
	// end.
	int want_start, want_end;
	// 0 means the start is active, 1 means the end is. This follows the case names, which say
	// "start active" where 0 is expected.
	int want_active = any;
	std::vector<int> want_lines = {}; // empty: not checked
	// Host scroll x and y, checked only when present. The revealing cases pair it with a logical
	// width of 1000 and a view 50 wide.
	std::optional<std::pair<float, float>> want_scroll = {};
	// Width the lines are broken to. Two cases use 30, three characters, to force breaks inside
	// over-wide words.
	float width = 100;
	float visible_width = 100;
};

// Replays one step on the host's record, reading only the fields its kind uses.
void play(mono_host& h, const step& s)
{
	switch (s.kind) {
	case step::key:
		// The byte is narrowed to char, so a code such as 0x9C reaches OGLE_Key as that same byte.
		OGLE_Key(h.rec, static_cast<char>(s.a), s.b);
		break;
	case step::type:
		// Last argument 0: the typed cases never pass a shift.
		OGLE_Key_MBCS(h.rec, static_cast<int>(s.bytes.size()), s.bytes.data(), 0);
		break;
	case step::click:
		OGLE_Click(h.rec, s.x, s.y, s.a);
		break;
	case step::drag:
		OGLE_Drag(h.rec, s.x, s.y);
		break;
	case step::outside:
		// The end pointer is data plus size. For an empty string both pointers are equal, so the
		// range is deleted with nothing inserted.
		OGLE_ReplaceText(h.rec, s.a, s.b, s.bytes.data(), s.bytes.data() + s.bytes.size());
		break;
	case step::select:
		OGLE_SetSelection(h.rec, s.a, s.b);
		break;
	case step::width:
		h.logical_width = static_cast<float>(s.a);
		break;
	case step::repaginate:
		OGLE_Repaginate(h.rec);
		break;
	case step::careless_fit:
		h.fit_bytes = true;
		break;
	}
}

// Line texts used below, broken to 100 units (ten characters):
//   "abcdefgh ij klmnopqrs"  ->  "abcdefgh " | "ij " | "klmnopqrs"   starts 0, 9, 12
const std::string three_lines = "abcdefgh ij klmnopqrs";
//   "l0\nl1\nl2\nl3\nl4\nl5"  ->  six lines of three bytes
const std::string six_lines = "l0\nl1\nl2\nl3\nl4\nl5";

// clang-format off
const edit_case cases[] = {
	// Breaking into lines
	{"empty text has one line", "", 0, 0, {}, "", 0, 0, 1, {0}},
	{"two words too wide break after the blank", "abcdef ghij", 0, 0, {}, "abcdef ghij", 0, 0, any, {0, 7}},
	{"a line feed after a blank ends its line", "ab \ncd", 0, 0, {}, "ab \ncd", 0, 0, any, {0, 4}},
	{"no empty line after a final line break", "ab\n", 0, 0, {}, "ab\n", 0, 0, any, {0}},
	{"carriage return then line feed: two breaks", "ab\r\ncd", 0, 0, {}, "ab\r\ncd", 0, 0, any, {0, 3, 4}},
	{"a line break and a stray continuation byte end the line together", "ab\n\xBC" "cd", 0, 0, {},
	 "ab\n\xBC" "cd", 0, 0, any, {0, 4}},
	{"blanks at a line's end stay on it", "abcdefghi    jk", 0, 0, {}, "abcdefghi    jk", 0, 0, any, {0, 13}},
	{"over-wide word of 2-byte characters breaks between characters", "ààààààà", 0, 0, {}, "ààààààà", 0, 0,
	 any, {0, 2, 4, 6, 8}, {}, 30},
	{"over-wide word of 3-byte characters after a short word", "a €€€€ b", 0, 0, {}, "a €€€€ b", 0, 0, any,
	 {0, 2, 5, 15}, {}, 30},
	{"byte 0xA0 inside a character is no blank", "a àà", 0, 0, {}, "a àà", 0, 0, any, {0}},
	{"a new width takes effect on repagination", "abcdef ghij", 0, 0, {Width(1000), Repaginate()},
	 "abcdef ghij", 0, 0, any, {0}},

	// Moving keys
	{"Left and Right step over whole characters", "aé€b", 6, 6, {K(28), K(28)}, "aé€b", 1, 1},
	{"Right from a caret before a 3-byte character", "a€b", 1, 1, {K(29)}, "a€b", 4, 4},
	{"Left at 0 and Right at the end stay", "ab", 0, 0, {K(28), K(4), K(29)}, "ab", 2, 2},
	{"Left collapses a selection to its start", "abcdef", 2, 4, {K(28)}, "abcdef", 2, 2},
	{"Right collapses a selection to its end", "abcdef", 2, 4, {K(29)}, "abcdef", 4, 4},
	{"Shift-Left twice selects the two characters before, start active", "abcdef", 4, 4, {SK(28), SK(28)},
	 "abcdef", 2, 4, 0},
	{"then Shift-Right shrinks it from its start", "abcdef", 4, 4, {SK(28), SK(28), SK(29)}, "abcdef", 3, 4,
	 0},
	{"Shift-Right over a 2-byte character", "éa", 0, 0, {SK(29)}, "éa", 0, 2, 1},
	{"Shift-Home over 3..5 with the end active", "abcdefgh", 3, 5, {SK(1)}, "abcdefgh", 0, 3, 0},
	{"Shift-End with the start active", "abcdefgh", 5, 3, {SK(4)}, "abcdefgh", 5, 8, 1},
	{"Home and End go to the ends of the whole text", three_lines, 10, 10, {K(4)}, three_lines, 21, 21},
	{"Home from the last line", three_lines, 15, 15, {K(1)}, three_lines, 0, 0},
	{"Up on the first line goes to 0", three_lines, 5, 5, {K(30)}, three_lines, 0, 0},
	{"Down on the last line goes to the end", three_lines, 14, 14, {K(31)}, three_lines, 21, 21},
	{"Up collapses a selection to its start without moving", three_lines, 14, 16, {K(30)}, three_lines, 14,
	 14},
	{"Down collapses a selection to its end without moving", three_lines, 2, 4, {K(31)}, three_lines, 4, 4},
	{"Down onto a shorter line stays on it", three_lines, 7, 7, {K(31)}, three_lines, 11, 11},
	{"Down, Down, Up, Up returns to the column", three_lines, 7, 7, {K(31), K(31), K(30), K(30)},
	 three_lines, 7, 7},
	{"Down, Down, Up keeps the column over the short line", three_lines, 7, 7, {K(31), K(31), K(30)},
	 three_lines, 11, 11},
	{"Down from the middle column", three_lines, 3, 3, {K(31), K(31)}, three_lines, 15, 15},
	{"a Left move forgets the column", three_lines, 7, 7, {K(31), K(28), K(31)}, three_lines, 13, 13},
	{"a Right move forgets the column", three_lines, 14, 14, {K(30), K(29), K(30)}, three_lines, 9, 9},
	{"Down over a short line ending in a line feed stays before it", "abcdef\nxy\nabcdef", 5, 5,
	 {K(31)}, "abcdef\nxy\nabcdef", 9, 9},
	{"and goes on in the column", "abcdef\nxy\nabcdef", 5, 5, {K(31), K(31)}, "abcdef\nxy\nabcdef", 15, 15},
	{"Shift-Down extends by a line", three_lines, 3, 3, {SK(31)}, three_lines, 3, 11, 1},
	{"Shift-Up from a caret makes the start active", three_lines, 15, 15, {SK(30)}, three_lines, 11, 15, 0},
	{"the column counts characters, not bytes", "ééé\nabcdef", 4, 4, {K(31), K(30)}, "ééé\nabcdef", 4, 4},

	// Deleting and typing
	{"Backspace after a 2-byte character removes both bytes", "aéb", 3, 3, {K(8)}, "ab", 1, 1, 1},
	{"Backspace after a 3-byte character", "a€b", 4, 4, {K(8)}, "ab", 1, 1},
	{"Backspace at 0 changes nothing", "ab", 0, 0, {K(8)}, "ab", 0, 0},
	{"Backspace deletes a selection", "abcdef", 4, 1, {K(8)}, "aef", 1, 1, 1},
	{"Forward Delete of a 3-byte character", "a€b", 1, 1, {K(127)}, "ab", 1, 1},
	{"Forward Delete at the end changes nothing", "ab", 2, 2, {K(127)}, "ab", 2, 2},
	{"Forward Delete deletes a selection", "abcdef", 1, 4, {K(127)}, "aef", 1, 1},
	{"a byte replaces the selection", "abcdef", 1, 4, {K('x')}, "axef", 2, 2, 1},
	{"byte 0 is inserted", "ab", 1, 1, {K(0)}, std::string("a\0b", 3), 2, 2},
	{"a control byte without a command is inserted", "ab", 1, 1, {K(2)}, "a\002b", 2, 2},
	{"a byte above 0x7F is no command: it is inserted", "ab", 1, 1, {K(0x9C)}, "a\x9C" "b", 2, 2},
	{"a typed 3-byte character", "ab", 1, 1, {T("€")}, "a€b", 4, 4, 1},
	{"a typed 4-byte character over a selection", "abcd", 3, 1, {T("😀")}, "a😀d", 5, 5, 1},
	{"one typed byte is a key: Backspace", "ab", 2, 2, {T("\b")}, "a", 1, 1},
	{"typing re-breaks the lines", "abcdefgh", 8, 8, {K(' '), K('i'), K('j'), K('k')}, "abcdefgh ijk", 12,
	 12, any, {0, 9}},
	{"typing into an over-wide word keeps cuts between characters", "éééé", 4, 4, {T("€")}, "éé€éé", 7, 7,
	 any, {0, 2, 4}, {}, 30},

	// Mouse
	{"a click puts the caret", three_lines, 0, 0, {Click(col_x(1), line_y(1))}, three_lines, 10, 10, 1},
	{"a click right of a short line stays before its last blank", three_lines, 0, 0,
	 {Click(90, line_y(1))}, three_lines, 11, 11},
	{"a click right of the last line goes to its end", three_lines, 0, 0, {Click(99, line_y(2))}, three_lines,
	 21, 21},
	{"a click above the text goes to 0, below to the end", three_lines, 5, 5,
	 {Click(50, 40), Click(50, -40)}, three_lines, 21, 21},
	{"a click left of the area is at the line's start", three_lines, 5, 5, {Click(-50, line_y(2))},
	 three_lines, 12, 12},
	{"a click with extend before the start moves the start, start active", "abcdefghij", 4, 6,
	 {ShiftClick(col_x(2), line_y(0))}, "abcdefghij", 2, 6, 0},
	{"then a drag moves the start", "abcdefghij", 4, 6, {ShiftClick(col_x(2), line_y(0)), Drag(col_x(1), line_y(0))},
	 "abcdefghij", 1, 6, 0},
	{"a drag past the end turns the selection over", "abcdefghij", 4, 6,
	 {ShiftClick(col_x(2), line_y(0)), Drag(col_x(8), line_y(0))}, "abcdefghij", 6, 8, 1},
	{"a click with extend after the start moves the end", "abcdefghij", 4, 6,
	 {ShiftClick(col_x(9), line_y(0))}, "abcdefghij", 4, 9, 1},
	{"a click inside a 2-byte character goes before it", "aé€b", 0, 0, {Click(17, line_y(0))}, "aé€b", 1, 1},
	{"a click inside a 3-byte character goes before it", "aé€b", 0, 0, {Click(29, line_y(0))}, "aé€b", 3, 3},
	{"a careless fit that cuts a 2-byte character still lands on its start", "aé€b", 0, 0,
	 {CarelessFit(), Click(25, line_y(0))}, "aé€b", 1, 1},
	{"a careless fit that cuts a 3-byte character", "aé€b", 0, 0, {CarelessFit(), Drag(45, line_y(0))}, "aé€b",
	 0, 3, 1},
	{"a careless fit on a vertical move", "aé€b\nxxxxxx", 12, 12, {CarelessFit(), K(30)}, "aé€b\nxxxxxx", 3, 3},

	// Changes from outside
	{"inserting at 2 moves 5..8 to 6..9", "abcdefghij", 5, 8, {Outside(2, 2, "X")}, "abXcdefghij", 6, 9},
	{"deleting 4..6 makes 5..8 into 5..6", "abcdefghij", 5, 8, {Outside(4, 6, "")}, "abcdghij", 5, 6},
	{"a change after the selection start leaves it", "abcdefghij", 2, 4, {Outside(3, 5, "")}, "abcfghij", 2, 4},
	{"a paste over the selection stays selected", "abcdefghij", 2, 4, {Outside(2, 4, "XYZ")}, "abXYZefghij",
	 2, 5},
	{"a paste at the caret leaves the caret after it", "abcdefghij", 2, 2, {Outside(2, 2, "XYZ")},
	 "abXYZcdefghij", 5, 5},
	{"a deletion over the whole selection collapses it", "abcdefghij", 3, 5, {Outside(2, 8, "")}, "abij", 2, 2},
	{"offsets outside the text are clamped before the host sees them", "abc", 1, 2, {Outside(-5, 100, "Z")},
	 "Z", 0, 0},
	{"a reversed range is an insertion at its start", "abc", 0, 0, {Outside(2, 1, "Z")}, "abZc", 0, 0},
	{"an outside change re-breaks the lines", "abcdefgh", 0, 0, {Outside(8, 8, " ijk")}, "abcdefgh ijk", 0, 0,
	 any, {0, 9}},
	{"a selection left inside a character by outside bytes goes to its start", "é", 0, 2,
	 {Outside(2, 2, "\xA9")}, "é\xA9", 0, 0},

	// Setting the selection
	{"a reversed selection is ordered, start active", "abcdef", 5, 2, {}, "abcdef", 2, 5, 0},
	{"a selection past the text is clamped", "abc", 0, 0, {Select(-4, 9)}, "abc", 0, 3, 1},
	{"a selection inside a character goes to its start", "aéb", 0, 0, {Select(2, 2)}, "aéb", 1, 1},
	{"setting the selection keeps the column", three_lines, 7, 7, {K(31), Select(11, 11), K(31)}, three_lines,
	 19, 19},

	// Revealing: a view five characters wide over a wide logical area
	{"End scrolls the caret to the right edge", "abcdefghijklmnop", 0, 0, {K(4)}, "abcdefghijklmnop", 16, 16,
	 any, {}, std::pair{110.f, 0.f}, 1000, 50},
	{"Home scrolls back to 0", "abcdefghijklmnop", 0, 0, {K(4), K(1)}, "abcdefghijklmnop", 0, 0, any, {},
	 std::pair{0.f, 0.f}, 1000, 50},
	{"left of the view scrolls by exactly the needed amount", "abcdefghijklmnop", 0, 0,
	 {K(4), K(28), K(28), K(28), K(28), K(28), K(28), K(28)}, "abcdefghijklmnop", 9, 9, any, {},
	 std::pair{90.f, 0.f}, 1000, 50},
	{"inside the view nothing scrolls", "abcdefghijklmnop", 0, 0, {K(4), K(28), K(28)}, "abcdefghijklmnop", 14,
	 14, any, {}, std::pair{110.f, 0.f}, 1000, 50},
	{"a caret below the view brings its line's bottom to the view's bottom", six_lines, 0, 0,
	 {K(31), K(31), K(31), K(31)}, six_lines, 12, 12, any, {}, std::pair{0.f, -20.f}},
	{"a caret above the view brings its line's top to the view's top", six_lines, 0, 0,
	 {K(31), K(31), K(31), K(31), K(30), K(30), K(30), K(30)}, six_lines, 0, 0, any, {},
	 std::pair{0.f, 0.f}},
	{"a selection growing upwards reveals its start's line", six_lines, 0, 0,
	 {K(4), SK(30), SK(30), SK(30), SK(30)}, six_lines, 5, 17, 0, {}, std::pair{0.f, -10.f}},
};

class OGLE_cases : public ::testing::TestWithParam<edit_case> {};

// Builds a host for the case, breaks its text into lines, sets the starting selection, replays the
// steps and then checks text, selection and the optional fields.
TEST_P(OGLE_cases, Edit)
{
	const edit_case& c = GetParam();
	mono_host h;
	h.text = c.text;
	h.logical_width = c.width;
	// Index 2 of visible is the view's width. The revealing cases narrow it to 50, five
	// characters.
	h.visible[2] = c.visible_width;
	// Breaking comes before the selection is set, so moves and clicks have a line table. Before
	// any breaking, OGLE_CharPosToLine answers -1, as a test below shows.
	OGLE_Repaginate(h.rec);
	OGLE_SetSelection(h.rec, c.sel_start, c.sel_end);
	for (const step& s : c.steps)
		play(h, s);

	// -9 is no offset the engine can report, so a value that was never written shows up as a
	// failure.
	int start = -9, end = -9;
	OGLE_GetSelection(h.rec, &start, &end);
	EXPECT_EQ(h.text, c.want_text);
	EXPECT_EQ(start, c.want_start);
	EXPECT_EQ(end, c.want_end);
	if (c.want_active != any) {
		EXPECT_EQ(h.rec->active_end, c.want_active);
	}
	if (!c.want_lines.empty()) {
		EXPECT_EQ(h.rec->line_starts, c.want_lines);
	}
	if (c.want_scroll) {
		EXPECT_EQ(h.scroll[0], c.want_scroll->first);
		EXPECT_EQ(h.scroll[1], c.want_scroll->second);
	}
	// Holds after every case. For example, three_lines has 3 line starts at height 10, so the
	// logical height must be 30.
	EXPECT_EQ(h.logical_height, static_cast<float>(h.rec->line_starts.size()) * h.line_height);
	// The host records every call it gets outside the text. An empty list means no step reached
	// past the text.
	EXPECT_EQ(h.faults, std::vector<std::string>{});
}

// Test names may hold only letters, digits and underscores, so every other byte becomes '_'. The
// index prefix keeps names distinct: case 0 becomes "0_empty_text_has_one_line".
std::string case_name(const ::testing::TestParamInfo<edit_case>& info)
{
	std::string n;
	for (const char* p = info.param.name; *p; ++p)
		n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
	return std::to_string(info.index) + "_" + n;
}

INSTANTIATE_TEST_SUITE_P(Table, OGLE_cases, ::testing::ValuesIn(cases), case_name);

// ---------------------------------------------------------------------------
// The line of an offset

TEST(OGLE_lines, LineOfAnOffset)
{
	mono_host h;
	EXPECT_EQ(OGLE_CharPosToLine(h.rec, 0), -1); // no lines before the first breaking
	h.text = three_lines;
	OGLE_Repaginate(h.rec);
	ASSERT_EQ(h.rec->line_starts, (std::vector<int>{0, 9, 12}));
	const std::pair<int, int> want[] = {{0, 0}, {8, 0}, {9, 1}, {11, 1}, {12, 2}, {21, 2}, {40, 2}, {-1, -1}};
	for (auto [offset, line] : want)
		EXPECT_EQ(OGLE_CharPosToLine(h.rec, offset), line) << "offset " << offset;
}

TEST(OGLE_lines, ATableThatNoLongerFitsTheTextStaysInsideIt)
{
	// The host shortens the text behind the engine's back: the old table is
	// used until the next breaking, but no call leaves the text.
	mono_host h;
	h.text = three_lines;
	OGLE_Repaginate(h.rec);
	OGLE_SetSelection(h.rec, 14, 18);
	// Three bytes now, while the table still has starts 9 and 12 and the selection is 14..18, both
	// beyond the text.
	h.text = "abc";
	OGLE_Draw(h.rec, 1);
	OGLE_Click(h.rec, 50, line_y(2), 1);
	OGLE_Key(h.rec, 30, 0);
	OGLE_Key(h.rec, 31, 1);
	EXPECT_EQ(h.faults, std::vector<std::string>{});
	int s, e;
	OGLE_GetSelection(h.rec, &s, &e);
	EXPECT_LE(0, s);
	EXPECT_LE(s, e);
	EXPECT_LE(e, 3);
	// A new breaking drops the old starts, leaving the one line that "abc" needs.
	OGLE_Repaginate(h.rec);
	EXPECT_EQ(h.rec->line_starts, std::vector<int>{0});
}

TEST(OGLE_lines, PointsFarOutsideTheAreaAreSafe)
{
	mono_host h;
	h.text = three_lines;
	OGLE_Repaginate(h.rec);
	// Extremes, infinities and NaN. Each pair must map to an offset between 0 and 21, the length
	// of three_lines.
	const float far[] = {1e30f, -1e30f, INFINITY, -INFINITY, NAN};
	for (float x : far)
		for (float y : far) {
			const int pos = OGLE_CoordToCharPos(h.rec, x, y);
			EXPECT_TRUE(pos >= 0 && pos <= 21) << x << " " << y;
			// Dragging to the same point must not reach outside the text either, which the faults
			// check covers.
			OGLE_Drag(h.rec, x, y);
		}
	EXPECT_EQ(h.faults, std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// Drawing

using item = mono_host::drawn_item;

// Turns drawn items into strings so the expected lists read at a glance. 'S' items give the drawn
// bytes and their origin; any other kind gives a rectangle's two corners. A caret shows as a
// rectangle of zero width, as in "R 20,20,20,30".
std::vector<std::string> describe(const std::vector<item>& items)
{
	std::vector<std::string> out;
	// snprintf cuts anything longer than 199 characters, which none of the table's items reach.
	char buf[200];
	for (const item& i : items) {
		if (i.kind == 'S')
			std::snprintf(buf, sizeof buf, "S '%s' at %g,%g", i.bytes.c_str(), i.r[0], i.r[1]);
		else
			std::snprintf(buf, sizeof buf, "R %g,%g,%g,%g", i.r[0], i.r[1], i.r[2], i.r[3]);
		out.push_back(buf);
	}
	return out;
}

struct draw_case {
	const char* name;
	std::string text;
	int sel_start, sel_end;
	float scroll_y;
	// With 0, no caret rectangle is drawn. A selection is drawn either way and suppresses the
	// caret.
	int show_caret;
	std::vector<std::string> want;
};

// clang-format off
const draw_case draw_cases[] = {
	{"empty text: the caret at the logical left edge of line 0", "", 0, 0, 0, 1,
	 {"S '' at 0,20", "R 0,20,0,30"}},
	{"no caret when it is not shown", "ab", 1, 1, 0, 0, {"S 'ab' at 0,20"}},
	{"a caret at the end of the text", "ab", 2, 2, 0, 1, {"S 'ab' at 0,20", "R 20,20,20,30"}},
	{"a caret at a line start shows on its own line only", three_lines, 9, 9, 0, 1,
	 {"S 'abcdefgh ' at 0,20", "S 'ij ' at 0,10", "S 'klmnopqrs' at 0,0", "R 0,10,0,20"}},
	{"a selection over three lines, drawn before the text, no caret", three_lines, 3, 14, 0, 1,
	 {"R 30,20,100,30", "R 0,10,100,20", "R 0,0,20,10", "S 'abcdefgh ' at 0,20", "S 'ij ' at 0,10",
	  "S 'klmnopqrs' at 0,0"}},
	{"a selection inside one line", three_lines, 2, 5, 0, 1,
	 {"R 20,20,50,30", "S 'abcdefgh ' at 0,20", "S 'ij ' at 0,10", "S 'klmnopqrs' at 0,0"}},
	{"a selection that ends at a line's end", three_lines, 10, 12, 0, 1,
	 {"R 10,10,100,20", "S 'abcdefgh ' at 0,20", "S 'ij ' at 0,10", "S 'klmnopqrs' at 0,0"}},
	{"scrolled down two lines: lines 2 to 4 and the selection's part on them", six_lines, 4, 7, -20, 1,
	 {"R 0,20,10,30", "S 'l2\n' at 0,20", "S 'l3\n' at 0,10", "S 'l4\n' at 0,0"}},
	{"scrolled by half a line: the partly visible lines too", six_lines, 0, 0, -15, 1,
	 {"S 'l1\n' at 0,25", "S 'l2\n' at 0,15", "S 'l3\n' at 0,5", "S 'l4\n' at 0,-5"}},
};
// clang-format on

class OGLE_draw : public ::testing::TestWithParam<draw_case> {};

TEST_P(OGLE_draw, Draw)
{
	const draw_case& c = GetParam();
	mono_host h;
	h.text = c.text;
	// Set before breaking and drawing, so the draw call sees the scrolled view without going
	// through reveal.
	h.scroll[1] = c.scroll_y;
	OGLE_Repaginate(h.rec);
	OGLE_SetSelection(h.rec, c.sel_start, c.sel_end);
	OGLE_Draw(h.rec, c.show_caret);
	EXPECT_EQ(describe(h.drawn), c.want);
	EXPECT_EQ(h.faults, std::vector<std::string>{});
}

// Same naming scheme as case_name, applied to the drawing table.
std::string draw_name(const ::testing::TestParamInfo<draw_case>& info)
{
	std::string n;
	for (const char* p = info.param.name; *p; ++p)
		n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
	return std::to_string(info.index) + "_" + n;
}

INSTANTIATE_TEST_SUITE_P(Table, OGLE_draw, ::testing::ValuesIn(draw_cases), draw_name);

// ---------------------------------------------------------------------------
// The record and the wrapper

TEST(OGLE_record, ANewRecord)
{
	mono_host h;
	EXPECT_EQ(h.rec->user_data, &h);
	EXPECT_TRUE(h.rec->line_starts.empty());
	EXPECT_EQ(h.rec->sel_start, 0);
	EXPECT_EQ(h.rec->sel_end, 0);
	EXPECT_EQ(h.rec->active_end, 1);
	EXPECT_EQ(h.rec->preferred_x, -1.f);
	int s = 7;
	// Null out-pointers are accepted and skipped, while a non-null one is still written: s goes
	// from 7 to 0.
	OGLE_GetSelection(h.rec, &s, nullptr);
	OGLE_GetSelection(h.rec, nullptr, nullptr);
	EXPECT_EQ(s, 0);
}

TEST(OGLE_record, OnlyUpAndDownKeepThePreferredX)
{
	mono_host h;
	h.text = three_lines;
	OGLE_Repaginate(h.rec);
	OGLE_SetSelection(h.rec, 7, 7);
	OGLE_Key(h.rec, 31, 0);
	// Column 7 of the first line, 7 × 10 = 70, is kept as the x that vertical moves aim for.
	EXPECT_EQ(h.rec->preferred_x, 70.f);
	// Shift-Up still keeps it. The typed byte that follows resets it to -1, and so do a click and
	// an MBCS insertion.
	OGLE_Key(h.rec, 30, 1);
	EXPECT_EQ(h.rec->preferred_x, 70.f);
	OGLE_Key(h.rec, 'x', 0);
	EXPECT_EQ(h.rec->preferred_x, -1.f);
	OGLE_Key(h.rec, 31, 0);
	OGLE_Click(h.rec, 0, 0, 0);
	EXPECT_EQ(h.rec->preferred_x, -1.f);
	OGLE_Key(h.rec, 31, 0);
	OGLE_Key_MBCS(h.rec, 2, "é", 0);
	EXPECT_EQ(h.rec->preferred_x, -1.f);
}

TEST(OGLE_record, AnOutsideChangeDoesNotScroll)
{
	mono_host h;
	h.visible[2] = 50;
	h.logical_width = 1000;
	h.text = "abc";
	OGLE_Repaginate(h.rec);
	OGLE_SetSelection(h.rec, 3, 3);
	// A null end pointer inserts nothing, so the text stays "abc".
	OGLE_ReplaceText(h.rec, 3, 3, "defghijklmnop", nullptr); // null end: nothing inserted
	EXPECT_EQ(h.text, "abc");
	const std::string more = "defghijklmnop";
	OGLE_ReplaceText(h.rec, 3, 3, more.data(), more.data() + more.size());
	EXPECT_EQ(h.text, "abcdefghijklmnop");
	// The caret at 3 lies at the insertion point and ends up after the 13 inserted bytes: 3 + 13 =
	// 16.
	EXPECT_EQ(h.rec->sel_start, 16);
	// An outside change moves the selection without scrolling. Only an explicit
	// OGLE_RevealSelection scrolls.
	EXPECT_EQ(h.scroll_calls, 0);
	OGLE_RevealSelection(h.rec);
	EXPECT_EQ(h.scroll_calls, 1);
	// The caret's x is 160, and the view is 50 wide, so the scroll brings it to the right edge:
	// 160 - 50 = 110.
	EXPECT_EQ(h.scroll[0], 110.f);
	OGLE_RevealSelection(h.rec); // already in view: no call
	EXPECT_EQ(h.scroll_calls, 1);
}

TEST(OGLE_record, TheWrapperActsOnItsRecord)
{
	mono_host h; // only for its callbacks and text
	h.text = "abcdefghijklmnop";
	h.visible[2] = 50;
	h.logical_width = 1000;
	// The wrapper makes its own record from the host's callbacks, with the host as user data. Its
	// methods act on that record, not on h.rec.
	OGLE editor(&mono_host::callbacks(), &h);
	OGLE_Rec* rec = editor.rec();
	ASSERT_NE(rec, nullptr);
	EXPECT_EQ(rec->user_data, &h);

	editor.Repaginate();
	EXPECT_EQ(rec->line_starts, std::vector<int>{0});
	// Reversed offsets are ordered, and the start becomes active (active_end 0). Setting a
	// selection does not scroll.
	editor.SetSelection(12, 4);
	EXPECT_EQ(rec->sel_start, 4);
	EXPECT_EQ(rec->sel_end, 12);
	EXPECT_EQ(rec->active_end, 0);
	EXPECT_EQ(h.scroll_calls, 0);
	editor.SetSelection(16, 16);
	editor.RevealSelection();
	EXPECT_EQ(h.scroll[0], 110.f);
	// The click's x is in view coordinates: col_x(2) - 110 plus the scroll of 110 is logical x 22,
	// which is offset 2. Revealing that caret brings x 20 to the view's left edge, so the scroll
	// becomes 20.
	editor.Click(col_x(2) - 110, line_y(0), 0);
	EXPECT_EQ(rec->sel_start, 2);
	EXPECT_EQ(rec->sel_end, 2);
	EXPECT_EQ(h.scroll[0], 20.f);
	EXPECT_EQ(h.faults, std::vector<std::string>{});
}

} // namespace
