#ifndef TEST_SUPPORT_GL_FAKE_H
#define TEST_SUPPORT_GL_FAKE_H

// A GL that records instead of drawing, for unit tests without a context.
// Every entry point of the GL table has a stand-in that appends one line,
// "glName(arg, arg, ...)", to the call list (numbers in decimal, floats as %g,
// a name text in double quotes, other pointers as ptr or null) and answers
// queries from a script. Its look-up answers every name it knows, as the
// system's GL loader does.

#include <cstddef>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/OGL/OGL_extensions.h"

namespace test_support {

class FakeGL {
public:
	static FakeGL& get();

	// Empties the call list and puts the script back to its defaults.
	void reset();
	// The look-up for init_extensions.
	static void* lookup(const char* name);
	// Fills every entry of glExt with the stand-ins (flags stay as they are).
	void install();

	std::vector<std::string> calls;
	void clear_calls() { calls.clear(); }
	// The calls, one a line.
	std::string calls_text() const;
	// Calls whose line starts with `prefix`.
	size_t count(const std::string& prefix) const;

	// The script.
	std::map<GLenum, std::string> strings;		  // glGetString; absent: null
	std::map<GLenum, std::vector<GLint>> integers;	  // glGetIntegerv; absent: untouched
	std::map<GLenum, std::vector<GLfloat>> floats;	  // glGetFloatv; absent: untouched
	GLint compile_status = 1;			  // GL_COMPILE_STATUS of every shader
	GLint link_status = 1;				  // GL_LINK_STATUS of every program
	std::string info_log;				  // every info log
	std::map<std::string, GLint> uniform_locations;	  // absent: numbered from 0 in order asked
	std::map<std::string, GLint> attribute_locations; // absent: -1
	GLenum error = 0;				  // glGetError
	void* map_result = nullptr;			  // glMapBuffer; null: the bound buffer's storage
	// The strings of each glShaderSource, in call order.
	std::vector<std::vector<std::string>> shader_sources;
	// Buffer objects: the name bound to each target, and each buffer's
	// storage as glBufferData sized it (glMapBuffer and glMapBufferRange
	// hand out this storage, glBufferSubData writes into it). glDrawElements and glVertexAttribPointer
	// record a pointer as its byte offset while a buffer is bound for it.
	std::map<GLenum, GLuint> bound_buffers;
	std::map<GLuint, std::vector<unsigned char>> buffer_data;
	// The bytes of the buffer bound to `target`, from `offset`, as T.
	template <typename T>
	const T* buffer_at(GLenum target, size_t offset) const
	{
		const auto b = bound_buffers.find(target);
		if (b == bound_buffers.end())
			return nullptr;
		const auto d = buffer_data.find(b->second);
		return d == buffer_data.end() ? nullptr : reinterpret_cast<const T*>(d->second.data() + offset);
	}
	// Texture names given to glDeleteTextures, in call order.
	std::vector<GLuint> deleted_textures;
	// The 16 floats of every glUniformMatrix4fv, in call order.
	std::vector<std::vector<float>> uniform_matrices;
	// Runs after every recorded call, with its line.
	std::function<void(const std::string&)> on_call;

	// For the stand-ins.
	void record(const std::string& line);
	GLuint next_name = 1;
	GLint next_location = 0;
	std::map<std::string, GLint> given_locations;
};

// The line FakeGL records for a call: gl_call("glEnable", GL_BLEND).
inline void gl_put_arg(std::ostringstream& s, const char* v)
{
	s << '"' << v << '"';
}
inline void gl_put_arg(std::ostringstream& s, std::nullptr_t)
{
	s << "null";
}
inline void gl_put_arg(std::ostringstream& s, double v)
{
	s << v;
}
inline void gl_put_arg(std::ostringstream& s, float v)
{
	s << v;
}
template <typename T>
void gl_put_arg(std::ostringstream& s, T v)
{
	s << (long long)v;
}
template <typename... A>
std::string gl_call(const char* name, A... args)
{
	std::ostringstream s;
	s << name << '(';
	int n = 0;
	((s << (n++ ? ", " : ""), gl_put_arg(s, args)), ...);
	s << ')';
	return s.str();
}

} // namespace test_support

#endif
