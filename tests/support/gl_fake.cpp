#include "support/gl_fake.h"

#include <cstring>
#include <iomanip>
#include <type_traits>
#include <unordered_map>

namespace test_support {

namespace {

// Every name the stand-ins answer, by index.
#define FAKE_INDEX(name, version, extensions) k_fake_##name,
// Indexes follow the macro lists' order, so kNames[k_fake_X] is the text "X". The core aliases
// come after all procs, and k_fake_count is their total.
enum { OGL_PROCS_ALL(FAKE_INDEX) OGL_PROCS_CORE_ALIASES(FAKE_INDEX) k_fake_count };
#undef FAKE_INDEX

#define FAKE_NAME(name, version, extensions) #name,
const char* const kNames[] = {OGL_PROCS_ALL(FAKE_NAME) OGL_PROCS_CORE_ALIASES(FAKE_NAME)};
#undef FAKE_NAME

template <typename T>
void put(std::ostringstream& s, T v)
{
	// Picks the format by the argument's static type. A GLchar pointer prints its text in quotes,
	// and any other pointer prints only ptr or null. Floats are streamed as they are. Every other
	// type, GLenum and GLboolean included, prints as a long long number, so a GLboolean shows 1
	// and not a character.
	if constexpr (std::is_same_v<T, const GLchar*> || std::is_same_v<T, GLchar*>)
		s << (v ? '"' + std::string(v) + '"' : std::string("null"));
	else if constexpr (std::is_pointer_v<T>)
		s << (v ? "ptr" : "null");
	else if constexpr (std::is_floating_point_v<T>)
		s << v;
	else
		s << (long long)v;
}

template <int I, typename F>
struct stand_in;
// Specialized on the real entry point's pointer type, so call has exactly that signature and its
// address can be cast into glExt.
template <int I, typename R, typename... A>
struct stand_in<I, R (*)(A...)> {
	static R call(A... args)
	{
		std::ostringstream s;
		s << kNames[I] << '(';
		int n = 0;
		((s << (n++ ? ", " : ""), put(s, args)), ...);
		s << ')';
		FakeGL::get().record(s.str());
		// Non-void entry points return a value-initialised result: 0, false or null.
		if constexpr (!std::is_void_v<R>)
			return R{};
	}
};

// The stand-ins that answer from the script; each records like the others.
#define RECORD(name, ...) stand_in<k_fake_##name, decltype(&::name)>::call(__VA_ARGS__)

const GLubyte* fake_glGetString(GLenum which)
{
	RECORD(glGetString, which);
	FakeGL& f = FakeGL::get();
	const auto it = f.strings.find(which);
	// The pointer points into the scripted string and stays valid until that entry changes or the
	// script is reset.
	return it == f.strings.end() ? nullptr : reinterpret_cast<const GLubyte*>(it->second.c_str());
}

void fake_glGetIntegerv(GLenum which, GLint* out)
{
	RECORD(glGetIntegerv, which, out);
	FakeGL& f = FakeGL::get();
	const auto it = f.integers.find(which);
	// Copies every scripted value, so out must have room for as many values as the vector holds.
	// An unscripted query leaves out as it was.
	if (it != f.integers.end())
		std::copy(it->second.begin(), it->second.end(), out);
}

void fake_glGetFloatv(GLenum which, GLfloat* out)
{
	RECORD(glGetFloatv, which, out);
	FakeGL& f = FakeGL::get();
	const auto it = f.floats.find(which);
	if (it != f.floats.end())
		std::copy(it->second.begin(), it->second.end(), out);
}

GLenum fake_glGetError()
{
	RECORD(glGetError);
	FakeGL& f = FakeGL::get();
	const GLenum e = f.error;
	// Each set error is returned once, and later calls return 0 until the script sets error again.
	f.error = 0;
	return e;
}

GLuint fake_glCreateShader(GLenum type)
{
	RECORD(glCreateShader, type);
	// Shaders, programs and every generated object share one counter starting at 1. For example,
	// glCreateShader and then glGenBuffers(2, ...) give 1, then 2 and 3.
	return FakeGL::get().next_name++;
}

GLuint fake_glCreateProgram()
{
	RECORD(glCreateProgram);
	return FakeGL::get().next_name++;
}

void fake_names(GLsizei n, GLuint* out)
{
	for (GLsizei i = 0; i < n; ++i)
		out[i] = FakeGL::get().next_name++;
}

void fake_glGenBuffers(GLsizei n, GLuint* out)
{
	RECORD(glGenBuffers, n, out);
	fake_names(n, out);
}

void fake_glGenQueries(GLsizei n, GLuint* out)
{
	RECORD(glGenQueries, n, out);
	fake_names(n, out);
}

void fake_glGenVertexArrays(GLsizei n, GLuint* out)
{
	RECORD(glGenVertexArrays, n, out);
	fake_names(n, out);
}

void fake_glGenTextures(GLsizei n, GLuint* out)
{
	RECORD(glGenTextures, n, out);
	fake_names(n, out);
}

void fake_glDeleteTextures(GLsizei n, const GLuint* names)
{
	RECORD(glDeleteTextures, n, names);
	for (GLsizei i = 0; i < n; ++i)
		FakeGL::get().deleted_textures.push_back(names[i]);
}

std::vector<unsigned char>* bound_storage(GLenum target)
{
	FakeGL& f = FakeGL::get();
	const auto b = f.bound_buffers.find(target);
	// Name 0 means nothing is bound. The indexing creates empty storage for a name seen for the
	// first time, so binding alone yields a buffer of size 0.
	if (b == f.bound_buffers.end() || b->second == 0)
		return nullptr;
	return &f.buffer_data[b->second];
}

void* fake_glMapBuffer(GLenum target, GLenum access)
{
	RECORD(glMapBuffer, target, access);
	FakeGL& f = FakeGL::get();
	// A scripted map_result wins over the bound buffer, and empty storage maps to null.
	if (f.map_result)
		return f.map_result;
	std::vector<unsigned char>* store = bound_storage(target);
	return store && !store->empty() ? store->data() : nullptr;
}

void* fake_glMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access)
{
	RECORD(glMapBufferRange, target, offset, length, access);
	std::vector<unsigned char>* store = bound_storage(target);
	// The whole range must fit: a 16-byte buffer maps offset 8 with length 8, but not with length
	// 9.
	if (!store || size_t(offset + length) > store->size())
		return nullptr;
	return store->data() + offset;
}

void fake_glBindBuffer(GLenum target, GLuint name)
{
	RECORD(glBindBuffer, target, name);
	FakeGL::get().bound_buffers[target] = name;
}

void fake_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
	RECORD(glBufferData, target, size, data, usage);
	std::vector<unsigned char>* store = bound_storage(target);
	if (!store)
		return;
	// Resizes and zero-fills the storage, then copies data if any was given. With nothing bound,
	// the call is only recorded.
	store->assign(size_t(size), 0);
	if (data)
		memcpy(store->data(), data, size_t(size));
}

void fake_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
	RECORD(glBufferSubData, target, offset, size, data);
	std::vector<unsigned char>* store = bound_storage(target);
	// Writes only when the whole range fits; otherwise the call is only recorded.
	if (store && data && size_t(offset + size) <= store->size())
		memcpy(store->data() + offset, data, size_t(size));
}

// A pointer argument: its offset in the bound buffer, or ptr / null.
void put_offset_or_pointer(std::ostringstream& s, GLenum target, const void* p)
{
	const auto& bound = FakeGL::get().bound_buffers;
	const auto b = bound.find(target);
	// With a buffer bound, the pointer is an offset and prints as its number, so (void*)12 records
	// "12".
	if (b != bound.end() && b->second != 0)
		s << reinterpret_cast<uintptr_t>(p);
	else
		s << (p ? "ptr" : "null");
}

// Written by hand so the index pointer prints as an offset while an element buffer is bound. The
// other arguments are streamed directly.
void fake_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
	std::ostringstream s;
	s << "glDrawElements(" << mode << ", " << count << ", " << type << ", ";
	put_offset_or_pointer(s, GL_ELEMENT_ARRAY_BUFFER, indices);
	s << ')';
	FakeGL::get().record(s.str());
}

void fake_glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
				const void* pointer)
{
	std::ostringstream s;
	// The cast makes the GLboolean print as a number rather than as a character.
	s << "glVertexAttribPointer(" << index << ", " << size << ", " << type << ", " << int(normalized) << ", "
	  << stride << ", ";
	put_offset_or_pointer(s, GL_ARRAY_BUFFER, pointer);
	s << ')';
	FakeGL::get().record(s.str());
}

void fake_glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
{
	RECORD(glUniformMatrix4fv, location, count, transpose, value);
	// Keeps 16 floats for each of count matrices, so two matrices give one 32-float entry. A
	// negative count keeps an empty entry.
	if (value)
		FakeGL::get().uniform_matrices.emplace_back(value, value + 16 * (count > 0 ? count : 0));
}

void fake_glShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths)
{
	RECORD(glShaderSource, shader, count, strings, lengths);
	std::vector<std::string> texts;
	// A missing or negative length means the string ends at its zero byte.
	for (GLsizei i = 0; i < count; ++i)
		texts.push_back(lengths && lengths[i] >= 0 ? std::string(strings[i], size_t(lengths[i]))
							   : std::string(strings[i]));
	FakeGL::get().shader_sources.push_back(texts);
}

void fake_iv(GLenum which, GLint* out, GLint status)
{
	FakeGL& f = FakeGL::get();
	if (which == GL_INFO_LOG_LENGTH)
		*out = f.info_log.empty() ? 0 : GLint(f.info_log.size() + 1);
	else
		*out = status;
}

void fake_glGetShaderiv(GLuint shader, GLenum which, GLint* out)
{
	RECORD(glGetShaderiv, shader, which, out);
	fake_iv(which, out, FakeGL::get().compile_status);
}

void fake_glGetProgramiv(GLuint program, GLenum which, GLint* out)
{
	RECORD(glGetProgramiv, program, which, out);
	fake_iv(which, out, FakeGL::get().link_status);
}

void fake_log(GLsizei size, GLsizei* written, GLchar* out)
{
	const std::string& log = FakeGL::get().info_log;
	// Copies at most size-1 characters and terminates whenever size is positive. A log "error"
	// with size 3 writes "er" and reports 2.
	const GLsizei n = size > 0 ? std::min<GLsizei>(GLsizei(log.size()), size - 1) : 0;
	if (size > 0) {
		memcpy(out, log.data(), size_t(n));
		out[n] = 0;
	}
	if (written)
		*written = n;
}

void fake_glGetShaderInfoLog(GLuint shader, GLsizei size, GLsizei* written, GLchar* out)
{
	RECORD(glGetShaderInfoLog, shader, size, written, out);
	fake_log(size, written, out);
}

void fake_glGetProgramInfoLog(GLuint program, GLsizei size, GLsizei* written, GLchar* out)
{
	RECORD(glGetProgramInfoLog, program, size, written, out);
	fake_log(size, written, out);
}

GLint fake_glGetUniformLocation(GLuint program, const GLchar* name)
{
	RECORD(glGetUniformLocation, program, name);
	FakeGL& f = FakeGL::get();
	// Scripted locations win. Otherwise each new name takes the next number from 0 and keeps it,
	// so "a", "b", "a" give 0, 1, 0.
	const auto it = f.uniform_locations.find(name);
	if (it != f.uniform_locations.end())
		return it->second;
	const auto given = f.given_locations.find(name);
	if (given != f.given_locations.end())
		return given->second;
	return f.given_locations[name] = f.next_location++;
}

GLint fake_glGetAttribLocation(GLuint program, const GLchar* name)
{
	RECORD(glGetAttribLocation, program, name);
	FakeGL& f = FakeGL::get();
	const auto it = f.attribute_locations.find(name);
	return it == f.attribute_locations.end() ? -1 : it->second;
}

GLuint fake_glGetUniformBlockIndex(GLuint program, const GLchar* name)
{
	RECORD(glGetUniformBlockIndex, program, name);
	// No uniform block is ever found.
	return GL_INVALID_INDEX;
}

GLsync fake_glFenceSync(GLenum condition, GLbitfield flags)
{
	RECORD(glFenceSync, condition, flags);
	// A fixed non-null handle; the wait below always reports it as already signaled.
	return reinterpret_cast<GLsync>(uintptr_t(1));
}

GLenum fake_glClientWaitSync(GLsync sync, GLbitfield flags, GLuint64 timeout)
{
	RECORD(glClientWaitSync, sync, flags, timeout);
	return GL_ALREADY_SIGNALED;
}

#undef RECORD

// Name -> stand-in.
const std::unordered_map<std::string, void*>& stand_ins()
{
	// Built once, on first use. The hand-written entries come after the generic ones and replace
	// those of the same name.
	static const std::unordered_map<std::string, void*> table = [] {
		std::unordered_map<std::string, void*> t;
#define FAKE_ENTRY(name, version, extensions)                                                                          \
	t[#name] = reinterpret_cast<void*>(&stand_in<k_fake_##name, decltype(&::name)>::call);
		OGL_PROCS_ALL(FAKE_ENTRY)
		OGL_PROCS_CORE_ALIASES(FAKE_ENTRY)
#undef FAKE_ENTRY
#define FAKE_SPECIAL(name) t[#name] = reinterpret_cast<void*>(&fake_##name);
		FAKE_SPECIAL(glGetString)
		FAKE_SPECIAL(glGetIntegerv)
		FAKE_SPECIAL(glGetFloatv)
		FAKE_SPECIAL(glGetError)
		FAKE_SPECIAL(glCreateShader)
		FAKE_SPECIAL(glCreateProgram)
		FAKE_SPECIAL(glGenBuffers)
		FAKE_SPECIAL(glGenQueries)
		FAKE_SPECIAL(glGenVertexArrays)
		FAKE_SPECIAL(glGenTextures)
		FAKE_SPECIAL(glDeleteTextures)
		FAKE_SPECIAL(glMapBuffer)
		FAKE_SPECIAL(glMapBufferRange)
		FAKE_SPECIAL(glBindBuffer)
		FAKE_SPECIAL(glBufferData)
		FAKE_SPECIAL(glBufferSubData)
		FAKE_SPECIAL(glDrawElements)
		FAKE_SPECIAL(glVertexAttribPointer)
		FAKE_SPECIAL(glUniformMatrix4fv)
		FAKE_SPECIAL(glShaderSource)
		FAKE_SPECIAL(glGetShaderiv)
		FAKE_SPECIAL(glGetProgramiv)
		FAKE_SPECIAL(glGetShaderInfoLog)
		FAKE_SPECIAL(glGetProgramInfoLog)
		FAKE_SPECIAL(glGetUniformLocation)
		FAKE_SPECIAL(glGetAttribLocation)
		FAKE_SPECIAL(glGetUniformBlockIndex)
		FAKE_SPECIAL(glFenceSync)
		FAKE_SPECIAL(glClientWaitSync)
#undef FAKE_SPECIAL
		return t;
	}();
	return table;
}

} // namespace

FakeGL& FakeGL::get()
{
	static FakeGL f;
	return f;
}

// Assigning a fresh object clears calls, script, buffers, given locations and on_call together.
// Names restart at 1 and locations at 0.
void FakeGL::reset()
{
	*this = FakeGL();
}

void* FakeGL::lookup(const char* name)
{
	const auto& t = stand_ins();
	const auto it = t.find(name);
	return it == t.end() ? nullptr : it->second;
}

void FakeGL::install()
{
// Fills only the OGL_PROCS_ALL entries; the core aliases are reachable only through lookup.
#define FAKE_INSTALL(name, version, extensions) glExt.name = reinterpret_cast<decltype(glExt.name)>(lookup(#name));
	OGL_PROCS_ALL(FAKE_INSTALL)
#undef FAKE_INSTALL
}

void FakeGL::record(const std::string& line)
{
	calls.push_back(line);
	if (on_call) {
		// The hook runs from a copy, so it can assign on_call without destroying the function that
		// is running.
		auto hook = on_call; // the hook may replace itself
		hook(line);
	}
}

std::string FakeGL::calls_text() const
{
	std::string out;
	for (const std::string& c : calls)
		out += c + "\n";
	return out;
}

size_t FakeGL::count(const std::string& prefix) const
{
	size_t n = 0;
	for (const std::string& c : calls)
		if (c.compare(0, prefix.size(), prefix) == 0)
			++n;
	return n;
}

} // namespace test_support
