// The player is called from code that keeps the stack only 4-byte aligned
// (32-bit Windows); functions holding SSE values realign it themselves.
#pragma once

#if defined(__i386__)
#define REALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define REALIGN_STACK
#endif
