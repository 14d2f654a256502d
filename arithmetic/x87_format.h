// Whether the compiler's `long double` is the x87 extended format, so that the
// hardware backend can be built at all.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && __LDBL_MANT_DIG__ == 64
#define TORVANEX_X87 1
#else
#define TORVANEX_X87 0
#endif
