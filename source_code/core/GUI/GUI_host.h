#ifndef GUI_HOST_H
#define GUI_HOST_H

// What the retained toolkit asks of the program that hosts it, as Dear
// ImGui asks its platform backend: a record of functions the shell fills at
// start-up (MACIBM_install_handlers). Until then, and in programs and tests
// without the shell, every slot is null and the toolkit acts as if no
// immediate-mode widget held the keyboard focus and no drawn menu were open.

struct GUI_host {
	// Leaves no immediate-mode widget with the keyboard focus (the shell's
	// BTN_unfocus_any).
	void (*unfocus_any)() = nullptr;
	// 1 when a drawn menu is open and the point (window units) lies in the box
	// of its items (the shell's mbar_class::mbar_check_point).
	int (*mbar_check_point)(int x, int y) = nullptr;
};

// The toolkit's one host record. Main thread; a test puts back the empty
// record (GUI_get_host() = GUI_host{}) when it is done.
GUI_host& GUI_get_host();

#endif
