#ifndef PONDEROO_TERMINAL_H_
#define PONDEROO_TERMINAL_H_

/// Standard input's and standard output's descriptors, on every platform.
constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

/// Reads up to `size` bytes from the input `descriptor` into `buffer`: what
/// has come, and at least one byte. It waits for that as long as it takes,
/// also when the descriptor has been left non-blocking, and a signal that
/// interrupts the wait does not end it. Returns the count, 0 at the end of
/// the input, or -1 when the read failed, with errno telling why. Where a
/// terminal that hangs up sends SIGHUP, a read that meets the hang-up first
/// ends the program as that signal does, so that a hang-up has one outcome
/// whichever comes first; with SIGHUP ignored (nohup) the read fails.
int readInput(int descriptor, unsigned char* buffer, int size);

/// Writes some of `count` bytes to the output `descriptor`, at least one: it
/// waits until the output takes some, also when the descriptor has been left
/// non-blocking. Returns how many it wrote, or -1 when the write failed, with
/// errno telling why (EINTR when a signal cut the wait short).
int writeOutput(int descriptor, const char* bytes, int count);

/// How a pause for a key ended.
struct PauseResult {
  enum class End { kKeyPressed, kEndOfInput, kInputFailed, kOutputFailed };
  static constexpr int kNoByte = -1;

  static constexpr PauseResult keyPressed(int byteAfterKey = kNoByte) {
    return {End::kKeyPressed, 0, byteAfterKey};
  }
  static constexpr PauseResult endOfInput() {
    return {End::kEndOfInput, 0, kNoByte};
  }
  static constexpr PauseResult failure(End end, int error) {
    return {end, error, kNoByte};
  }

  End end;
  /// For a failure, the errno that tells why.
  int error;
  /// The byte read after the key to find where the key ended, which is no
  /// part of it and is the game's to read next; kNoByte when there is none.
  int byteAfterKey;
};

/// Shows a "press any key" prompt on `output` and waits for one key press on
/// `input`, the way the platform's own consoles do. It ends with kEndOfInput
/// when no key can come any more because the input has ended, and with
/// kOutputFailed, waiting for nothing, when the prompt could not be written.
/// What is buffered for `output` must have been flushed before.
PauseResult pauseForKey(int input, int output);

#endif  // PONDEROO_TERMINAL_H_
