// CORVEL_SANITIZED: defined (as 1) when the program is built with AddressSanitizer, whose leak
// check must see every object go. Code that would skip a walk over many objects for speed (the
// block pool, the host's release of its case at exit) takes the plain way in such a build.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define CORVEL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVEL_SANITIZED 1
#endif
#endif
