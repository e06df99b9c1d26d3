#include <io.h>

#include "terminal.h"

// A console, a pipe and a file all block until the write is done.
int writeOutput(int descriptor, const char* bytes, int count) {
  return _write(descriptor, bytes, static_cast<unsigned>(count));
}
