// Standard input's reads and standard output's writes on a POSIX system.
// Both wait on a descriptor that whoever ran before left non-blocking: its
// other end is only slow, and has not gone.

#include "stream_posix.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "terminal.h"

bool isControllingTerminal(int descriptor) {
  // The terminal tells its foreground process group only to the processes
  // whose controlling terminal it is.
  return tcgetpgrp(descriptor) >= 0;
}

bool hasHungUp(int descriptor) {
  pollfd terminal{descriptor, POLLIN, 0};
  return poll(&terminal, 1, 0) > 0 && (terminal.revents & POLLHUP) != 0;
}

int readInput(int descriptor, unsigned char* buffer, int size) {
  // Only the controlling terminal's hang-up comes as SIGHUP as well.
  const bool controlling = isControllingTerminal(descriptor);
  struct sigaction hangUp {};
  sigaction(SIGHUP, nullptr, &hangUp);
  for (;;) {
    const ssize_t count = read(descriptor, buffer, static_cast<size_t>(size));
    // A terminal that has hung up fails a read that was waiting (EIO), and
    // reads as ended after that: either way the read has failed.
    if (controlling && (count == 0 || (count < 0 && errno == EIO)) &&
        hasHungUp(descriptor)) {
      if (hangUp.sa_handler != SIG_IGN) raise(SIGHUP);
      errno = EIO;
      return -1;
    }
    if (count >= 0) return static_cast<int>(count);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd input{descriptor, POLLIN, 0};
      if (poll(&input, 1, -1) < 0 && errno != EINTR) return -1;
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

int writeOutput(int descriptor, const char* bytes, int count) {
  for (;;) {
    const ssize_t written =
        write(descriptor, bytes, static_cast<size_t>(count));
    if (written >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      return static_cast<int>(written);
    }
    pollfd output{descriptor, POLLOUT, 0};
    if (poll(&output, 1, -1) < 0) return -1;
  }
}
