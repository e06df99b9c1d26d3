#ifndef PONDEROO_TESTS_SUPPORT_SCRATCH_FILES_H_
#define PONDEROO_TESTS_SUPPORT_SCRATCH_FILES_H_

#include <cstdio>
#include <cstdlib>
#include <string>

/// A scratch file for a test, in the build's own scratch directory
/// (TEST_TMPDIR, which CTest sets for every test of ours), named by the test
/// that owns it (its suite and name, as GoogleTest gives them) and the test's
/// own name for it. CTest runs each test as a process of its own, beside the
/// others, so two tests must never share a file: one would remove it while
/// the other opens it.
inline std::string scratchPath(std::string owner, const char* name) {
  for (char& c : owner) {
    if (c == '/') c = '_';
  }
  const char* directory = std::getenv("TEST_TMPDIR");
  std::string path = directory != nullptr ? directory : "/tmp";
  if (path.back() != '/') path += '/';
  return path + "ponderoo_" + owner + "_" + name;
}

/// What has reached the file itself, past any stream's buffer; empty when
/// there is no such file.
inline std::string fileContents(const std::string& path) {
  std::string contents;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    for (int c; (c = std::getc(file)) != EOF;) contents += static_cast<char>(c);
    std::fclose(file);
  }
  return contents;
}

#endif  // PONDEROO_TESTS_SUPPORT_SCRATCH_FILES_H_
