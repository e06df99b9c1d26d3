#include "write_all.h"

#include <cerrno>

bool writeAll(int descriptor, const char* bytes, int count,
              WriteFunction write) {
  while (count > 0) {
    const int written = write(descriptor, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes += written;
    count -= written;
  }
  return true;
}
