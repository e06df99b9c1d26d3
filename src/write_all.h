#ifndef PONDEROO_WRITE_ALL_H_
#define PONDEROO_WRITE_ALL_H_

/// Writes some of `count` bytes to `descriptor`, as the system's write does:
/// returns how many it wrote, or -1 with errno telling why.
using WriteFunction = int (*)(int descriptor, const char* bytes, int count);

/// Writes all of `count` bytes to `descriptor` with `write`, going on after a
/// write that a signal interrupted or that took only some of them. Returns
/// false when a write failed, with errno telling why; a write that takes
/// nothing and tells no reason counts as a full device (ENOSPC), since
/// asking again would never end.
bool writeAll(int descriptor, const char* bytes, int count,
              WriteFunction write);

#endif  // PONDEROO_WRITE_ALL_H_
