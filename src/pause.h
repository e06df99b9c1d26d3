#ifndef PONDEROO_PAUSE_H_
#define PONDEROO_PAUSE_H_

/// Shows a "press any key" prompt on standard output and waits for one key
/// press on standard input, the way the platform's own consoles do. Returns
/// false when no key can come any more because the input has gone, or when
/// the prompt could not be written: then standard output's error indicator
/// is set, errno tells why, and no key was waited for.
bool pauseForKey();

#endif  // PONDEROO_PAUSE_H_
