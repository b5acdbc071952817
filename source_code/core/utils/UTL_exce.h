#ifndef UTL_EXCE_H
#define UTL_EXCE_H

// An alert's payload (four texts, source location, mode) as a value that can
// be copied, queued and thrown: how an alert raised on a worker thread travels
// towards the main thread.

#include <string>

#include "core/utils/UTL_shell.h"

class exce_class {
public:
	exce_class(std::string t1, std::string t2, std::string t3, std::string t4, const char* file, int line,
		   MACIBM_alert_mode_t mode)
	    : t1(std::move(t1)), t2(std::move(t2)), t3(std::move(t3)), t4(std::move(t4)), file(file), line(line),
	      mode(mode)
	{
	}
	exce_class(const exce_class& other) = default;
	virtual ~exce_class() {}

	void MakeFatal() { mode = 3; }

	std::string t1, t2, t3, t4;
	const char* file; // a string literal, not owned
	int line;
	MACIBM_alert_mode_t mode;
};

#endif
