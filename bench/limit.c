/* The cheapest program that does what a whole game does on its standard
   streams: it reads the same input to its end, then writes the same
   transcript one line at a time, flushing each line as the game does. The
   lines come from transcript.inc, which bench/run makes from the game's own
   output. */
#include <stdio.h>

struct Line {
  const char *text;
  size_t length;
};

#define LINE(text) {text, sizeof text - 1}

static const struct Line kTranscript[] = {
#include "transcript.inc"
};

int main(void) {
  char buffer[4096];
  while (fread(buffer, 1, sizeof buffer, stdin) > 0) {
  }
  for (size_t i = 0; i < sizeof kTranscript / sizeof kTranscript[0]; ++i) {
    fwrite(kTranscript[i].text, 1, kTranscript[i].length, stdout);
    fflush(stdout);
  }
  return 0;
}
