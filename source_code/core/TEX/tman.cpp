#include "core/TEX/tman.h"

alignas(16) unsigned char scratch_array_storage[k_scratch_array_bytes];
unsigned char* scratch_array = nullptr;
int scratch_dx = 0;
int scratch_dy = 0;
