#ifndef PONDEROO_CONSOLE_TEXTS_H_
#define PONDEROO_CONSOLE_TEXTS_H_

/// What the consoles themselves write, apart from the game's own texts: the
/// pause's prompt, and what is said on standard error when the console fails.
/// The consoles and their tests all take them from here. (On Windows the
/// pause is the command interpreter's, which writes a prompt of its own.)

/// Shown while a pause waits for a key.
inline constexpr char kPausePrompt[] = "Press any key to continue . . . ";

/// Each failure message is followed by the system's reason and a line break.
inline constexpr char kOutputFailedMessage[] =
    "ponderoo: cannot write to standard output: ";
inline constexpr char kInputFailedMessage[] =
    "ponderoo: cannot read standard input: ";

#endif  // PONDEROO_CONSOLE_TEXTS_H_
