#ifndef HL_MATH_H
#define HL_MATH_H

// A random integer from lo to hi inclusive; hi below lo is a fatal error.
int int_rand(int lo, int hi);

#endif
