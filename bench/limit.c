/* The cheapest program that makes the calls a whole game makes on its
   standard streams: the same reads and the same writes, of the same sizes,
   in the same order, with the same bytes. They come from calls.inc, which
   bench/run makes from strace's record of the game. Built two ways: on C
   stdio, each read one fread and each write one fwrite and fflush; and with
   LIMIT_SYSTEM_CALLS, on the system's read and write, as the game makes
   them. */
#include <stdio.h>
#ifdef LIMIT_SYSTEM_CALLS
#include <unistd.h>
#endif

/* A write of its bytes, or a read of as many bytes as `length` when `bytes`
   is null. */
struct Call {
  const char *bytes;
  size_t length;
};

#define READ(size) {NULL, size},
#define WRITE(text) {text, sizeof text - 1},

static const struct Call kCalls[] = {
#include "calls.inc"
};

int main(void) {
  char buffer[4096];
  for (size_t i = 0; i < sizeof kCalls / sizeof kCalls[0]; ++i) {
    const struct Call *call = &kCalls[i];
    if (call->bytes == NULL) {
      if (call->length > sizeof buffer) return 1;
#ifdef LIMIT_SYSTEM_CALLS
      if (read(0, buffer, call->length) < 0) return 1;
#else
      if (fread(buffer, 1, call->length, stdin) == 0 && ferror(stdin)) {
        return 1;
      }
#endif
    } else {
#ifdef LIMIT_SYSTEM_CALLS
      if (write(1, call->bytes, call->length) != (ssize_t)call->length) {
        return 1;
      }
#else
      if (fwrite(call->bytes, 1, call->length, stdout) != call->length ||
          fflush(stdout) != 0) {
        return 1;
      }
#endif
    }
  }
  return 0;
}
