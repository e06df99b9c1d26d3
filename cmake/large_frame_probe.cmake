# A program with a function whose stack frame is larger than a page, for the
# hardening flags that act on such frames: hardening.cmake tries the flags on
# it, and the hardening.large_frame test compiles it with those chosen.
set(ponderoo_large_frame_probe [[
void fill(char* buffer, int size);
int main(int argc, char** argv) {
  char buffer[16384];
  fill(buffer, argc);
  return buffer[argc] + argv[0][0];
}
void fill(char* buffer, int size) {
  for (int i = 0; i <= size; ++i) buffer[i] = static_cast<char>(i);
}
]])
