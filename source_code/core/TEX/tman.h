#ifndef TMAN_H
#define TMAN_H

// The texture manager's shared scratch image: one 16 MiB pixel buffer with
// the size of the image it holds, through which the shell and the font code
// hand decoded images to the manager. Main thread only.

#include <cstddef>

enum : size_t { k_scratch_array_bytes = 16u * 1024u * 1024u };

// The storage, and the pointer the shell sets to it before TEX_init.
extern unsigned char scratch_array_storage[k_scratch_array_bytes];
extern unsigned char* scratch_array;
// Width and height in pixels of the image the scratch image holds.
extern int scratch_dx;
extern int scratch_dy;

#endif
