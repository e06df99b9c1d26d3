// The Windows program's resources, read back from the built program the way
// Windows reads them: the version that Explorer shows in the file's
// properties through the version API, the manifest through the activation
// context that Windows makes from it when the program starts, and the icon
// from the program loaded as data.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kProgram[] = PONDEROO_PROGRAM;

/// The program's version resource, as GetFileVersionInfo hands it out.
class VersionResource : public testing::Test {
 protected:
  void SetUp() override {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(kProgram, &ignored);
    ASSERT_NE(size, 0U) << "no version resource, error " << GetLastError();
    data_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA(kProgram, 0, size, data_.data()))
        << "error " << GetLastError();
  }

  /// The value at `path` in the resource, or null if it has none.
  const void* value(const char* path, UINT* length) {
    void* found = nullptr;
    if (VerQueryValueA(data_.data(), path, &found, length) == 0) {
      return nullptr;
    }
    return found;
  }

  std::vector<char> data_;
};

TEST_F(VersionResource, FixedVersionIsTheProjectVersion) {
  UINT length = 0;
  const auto* fixed =
      static_cast<const VS_FIXEDFILEINFO*>(value("\\", &length));
  ASSERT_NE(fixed, nullptr);
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDU);
  const DWORD high = MAKELONG(PONDEROO_VERSION_MINOR, PONDEROO_VERSION_MAJOR);
  const DWORD low = MAKELONG(PONDEROO_VERSION_TWEAK, PONDEROO_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0U)
      << "a release is neither a debug, a pre-release nor a patched build";
}

// Explorer looks the strings up under the first language and code page of
// the Translation list, so the two must agree.
TEST_F(VersionResource, TranslationNamesTheStringTable) {
  UINT length = 0;
  const auto* translation =
      static_cast<const WORD*>(value(R"(\VarFileInfo\Translation)", &length));
  ASSERT_NE(translation, nullptr);
  ASSERT_GE(length, 2 * sizeof(WORD));
  EXPECT_EQ(translation[0], 0x0409) << "U.S. English";
  EXPECT_EQ(translation[1], 1200) << "Unicode";
}

TEST_F(VersionResource, StringsNameTheProgramAndItsVersion) {
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"FileVersion", PONDEROO_VERSION},
      {"ProductVersion", PONDEROO_VERSION},
      {"ProductName", "Ponderoo"},
      {"FileDescription", PONDEROO_DESCRIPTION},
      {"CompanyName", "The Ponderoo developers"},
      {"InternalName", "ponderoo"},
      // What Explorer and installers compare a renamed copy with.
      {"OriginalFilename", "ponderoo.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        std::string(R"(\StringFileInfo\040904B0\)") + c.name;
    UINT length = 0;
    const auto* text = static_cast<const char*>(value(path.c_str(), &length));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.expected);
  }
}

TEST_F(VersionResource, CopyrightNamesTheLicence) {
  UINT length = 0;
  const auto* text = static_cast<const char*>(
      value(R"(\StringFileInfo\040904B0\LegalCopyright)", &length));
  ASSERT_NE(text, nullptr);
  const std::string copyright = text;
  EXPECT_EQ(copyright.rfind("Copyright (c) ", 0), 0U) << copyright;
  EXPECT_NE(copyright.find("The Ponderoo developers"), std::string::npos)
      << copyright;
  EXPECT_NE(copyright.find("MIT License"), std::string::npos) << copyright;
}

/// The activation context that Windows makes from the program's manifest
/// when it starts it. Making it fails if the manifest is not one that
/// Windows accepts, and then Windows would not start the program at all.
class Manifest : public testing::Test {
 protected:
  void SetUp() override {
    ACTCTXA request = {};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = kProgram;
    request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    context_ = CreateActCtxA(&request);
    ASSERT_NE(context_, INVALID_HANDLE_VALUE)
        << "no manifest that Windows accepts, error " << GetLastError();
  }
  void TearDown() override {
    if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
  }

  /// What QueryActCtxW tells of the context for `infoClass`.
  std::vector<char> query(ULONG infoClass) {
    SIZE_T size = 0;
    QueryActCtxW(0, context_, nullptr, infoClass, nullptr, 0, &size);
    std::vector<char> info(size);
    if (size == 0 || QueryActCtxW(0, context_, nullptr, infoClass, info.data(),
                                  size, &size) == 0) {
      info.clear();
    }
    return info;
  }

  HANDLE context_ = INVALID_HANDLE_VALUE;
};

TEST_F(Manifest, RunsAsInvoker) {
  const std::vector<char> info = query(RunlevelInformationInActivationContext);
  ASSERT_GE(info.size(), sizeof(ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION));
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel;
  std::memcpy(&runLevel, info.data(), sizeof runLevel);
  EXPECT_EQ(runLevel.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
  EXPECT_EQ(runLevel.UiAccess, 0U);
}

TEST_F(Manifest, SupportsEveryWindowsFromVista) {
  struct Case {
    const char* windows;
    GUID id;
  };
  const Case cases[] = {
      {"Vista",
       {0xe2011457,
        0x1546,
        0x43c5,
        {0xa5, 0xfe, 0x00, 0x8d, 0xee, 0xe3, 0xd3, 0xf0}}},
      {"7",
       {0x35138b9a,
        0x5d96,
        0x4fbd,
        {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}}},
      {"8",
       {0x4a2f28e3,
        0x53b9,
        0x4441,
        {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}}},
      {"8.1",
       {0x1f676c76,
        0x80e1,
        0x4239,
        {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}}},
      {"10 and 11",
       {0x8e0f7a12,
        0xbfb3,
        0x4fe8,
        {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}}},
  };
  const std::vector<char> info =
      query(CompatibilityInformationInActivationContext);
  ASSERT_GE(info.size(), sizeof(DWORD));
  DWORD count = 0;
  std::memcpy(&count, info.data(), sizeof count);
  // The elements follow the count. Windows 10 gave each element the highest
  // version tested, as a 64-bit number after the type, which also aligns
  // the list to 8 bytes; older Windows, and MinGW-w64's headers, know the
  // element without it. The size of the answer tells which it is.
  struct Layout {
    std::size_t first;
    std::size_t stride;
  };
  const Layout layouts[] = {
      {offsetof(ACTIVATION_CONTEXT_COMPATIBILITY_INFORMATION, Elements),
       sizeof(COMPATIBILITY_CONTEXT_ELEMENT)},
      {8, 32},
  };
  const Layout* layout = nullptr;
  for (const Layout& candidate : layouts) {
    if (candidate.first + count * candidate.stride == info.size()) {
      layout = &candidate;
    }
  }
  ASSERT_NE(layout, nullptr)
      << count << " elements in " << info.size() << " bytes";
  std::vector<COMPATIBILITY_CONTEXT_ELEMENT> supported(count);
  for (DWORD i = 0; i < count; ++i) {
    const char* element = info.data() + layout->first + i * layout->stride;
    std::memcpy(&supported[i].Id, element, sizeof(GUID));
    std::memcpy(&supported[i].Type, element + sizeof(GUID),
                sizeof(supported[i].Type));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windows);
    bool found = false;
    for (const COMPATIBILITY_CONTEXT_ELEMENT& element : supported) {
      found = found || (element.Type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS &&
                        IsEqualGUID(element.Id, c.id) != 0);
    }
    EXPECT_TRUE(found);
  }
}

/// One entry of an icon group as a resource holds it (GRPICONDIRENTRY).
#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE width;  // 0 for 256
  BYTE height;
  BYTE colourCount;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// Explorer shows the first icon group of the program, picking from it the
// image of the size it draws: each size must be there, and each image too.
TEST(Icon, FirstGroupHoldsEverySize) {
  HMODULE program = LoadLibraryExA(kProgram, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr) << "error " << GetLastError();
  HRSRC groupResource = FindResourceA(program, MAKEINTRESOURCEA(1),
                                      MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  ASSERT_NE(groupResource, nullptr) << "no icon group 1";
  const auto* group = static_cast<const BYTE*>(
      LockResource(LoadResource(program, groupResource)));
  const DWORD groupSize = SizeofResource(program, groupResource);
  ASSERT_GE(groupSize, 3 * sizeof(WORD));
  WORD header[3];  // reserved, type (1: icon), count
  std::memcpy(header, group, sizeof header);
  EXPECT_EQ(header[1], 1);
  ASSERT_EQ(groupSize, sizeof header + header[2] * sizeof(IconGroupEntry));

  std::vector<int> sizes;
  for (WORD i = 0; i < header[2]; ++i) {
    IconGroupEntry entry;
    std::memcpy(&entry, group + sizeof header + i * sizeof entry, sizeof entry);
    const int size = entry.width == 0 ? 256 : entry.width;
    SCOPED_TRACE(size);
    sizes.push_back(size);
    EXPECT_EQ(entry.height, entry.width);
    HRSRC image = FindResourceA(program, MAKEINTRESOURCEA(entry.id),
                                MAKEINTRESOURCEA(3));  // RT_ICON
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(SizeofResource(program, image), entry.bytes);
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));
  FreeLibrary(program);
}

}  // namespace
