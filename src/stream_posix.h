#ifndef PONDEROO_STREAM_POSIX_H_
#define PONDEROO_STREAM_POSIX_H_

/// True when `descriptor` is the program's controlling terminal, whose
/// hang-up sends SIGHUP to its session. Asked before the hang-up: the
/// terminal answers nothing once it has hung up.
bool isControllingTerminal(int descriptor);

/// True when the terminal `descriptor` has hung up.
bool hasHungUp(int descriptor);

#endif  // PONDEROO_STREAM_POSIX_H_
