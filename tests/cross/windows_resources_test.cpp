// The version record and the icon of tavrune-convert.exe, read back through
// the Win32 API: file and product version 1.1.2.5, product version text
// 1.0.0.0, US English with code page 1252, every other text empty, and the
// icon MAINICON holding the images of data/icons/tavrune.ico.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// KELDO_PROGRAM_BINARY, like KELDO_ICON_FILE below, has to be defined by the build as a path.
const std::filesystem::path kProgram = KELDO_PROGRAM_BINARY;

// Returns an empty vector after recording a failure, so the caller must check for that before
// querying the record.
std::vector<char> VersionRecord() {
  const std::wstring name = kProgram.wstring();
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(name.c_str(), &ignored);
  std::vector<char> record(size);
  if (size == 0 || ::GetFileVersionInfoW(name.c_str(), 0, size, record.data()) == 0) {
    ADD_FAILURE() << "no version record, error " << ::GetLastError();
    record.clear();
  }
  return record;
}

// The value at `key` in the record; nullptr when it is absent.
const void* Value(std::vector<char>& record, const std::wstring& key, UINT& length) {
  // On success the pointer leads into the record's own buffer, so it is valid only while that
  // vector lives and is not resized.
  void* value = nullptr;
  length = 0;
  if (::VerQueryValueW(record.data(), key.c_str(), &value, &length) == 0) return nullptr;
  return value;
}

TEST(WindowsResources, VersionRecordIsTheProducts) {
  std::vector<char> record = VersionRecord();
  ASSERT_FALSE(record.empty());
  UINT length = 0;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(Value(record, L"\\", length));
  ASSERT_NE(fixed, nullptr);
  // Each DWORD packs two parts of the version, the higher one in the upper 16 bits: 1.1 is
  // 0x00010001 and 2.5 is 0x00020005.
  EXPECT_EQ(fixed->dwFileVersionMS, (1U << 16) | 1U);
  EXPECT_EQ(fixed->dwFileVersionLS, (2U << 16) | 5U);
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);

  const auto* translation =
      static_cast<const WORD*>(Value(record, L"\\VarFileInfo\\Translation", length));
  ASSERT_NE(translation, nullptr);
  // Four bytes are a single pair of language and code page, so the record has exactly one
  // translation.
  ASSERT_EQ(length, 4U);
  EXPECT_EQ(translation[0], 0x0409);  // US English
  EXPECT_EQ(translation[1], 1252);

  struct Text {
    const wchar_t* name;
    std::wstring expected;
  };
  const Text texts[] = {{L"FileVersion", L"1.1.2.5"}, {L"ProductVersion", L"1.0.0.0"},
                        {L"CompanyName", L""},        {L"FileDescription", L""},
                        {L"InternalName", L""},       {L"LegalCopyright", L""},
                        {L"LegalTrademarks", L""},    {L"OriginalFilename", L""},
                        {L"ProductName", L""},        {L"Comments", L""}};
  for (const Text& text : texts) {
    // The table name is that pair in hexadecimal: 0409 for the language and 04E4 for 1252.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904E4\\") + text.name;
    const auto* value = static_cast<const wchar_t*>(Value(record, key, length));
    // An empty text still has to be present in the record; a missing entry fails here before its
    // value is compared.
    ASSERT_NE(value, nullptr) << std::filesystem::path(text.name).string();
    EXPECT_EQ(std::wstring(value), text.expected) << std::filesystem::path(text.name).string();
  }
}

#pragma pack(push, 2)
// The layouts of an .ico file's entries and of an RT_GROUP_ICON's.
struct IcoEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bits;
  DWORD bytes, offset;
};
// 14 bytes with the packing of 2. Default alignment would pad it to 16, and the second entry would
// then be read from the wrong place. It ends in a resource id where the file's entry has an
// offset.
struct GroupEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bits;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(WindowsResources, MainIconHoldsTheIcoImages) {
  std::ifstream in(KELDO_ICON_FILE, std::ios::binary);
  const std::string ico((std::istreambuf_iterator<char>(in)), {});
  // Both formats open with 6 bytes whose last WORD is the image count, so this check keeps the
  // copy from offset 4 inside the data.
  ASSERT_GT(ico.size(), 6U) << KELDO_ICON_FILE;
  WORD count = 0;
  std::memcpy(&count, ico.data() + 4, sizeof count);
  ASSERT_EQ(count, 2);

  // Mapped as data, so the program's resources can be read without running any of its code.
  HMODULE module = ::LoadLibraryExW(kProgram.wstring().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr) << ::GetLastError();
  HRSRC group_info = ::FindResourceW(module, L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_NE(group_info, nullptr);
  const auto* group = static_cast<const char*>(::LockResource(::LoadResource(module, group_info)));
  WORD group_count = 0;
  std::memcpy(&group_count, group + 4, sizeof group_count);
  ASSERT_EQ(group_count, count);
  for (WORD i = 0; i < count; ++i) {
    IcoEntry file_entry{};
    GroupEntry group_entry{};
    // Entries follow the 6-byte head at different strides, 16 bytes in the file and 14 in the
    // resource: the second ones start at 22 and 20.
    std::memcpy(&file_entry, ico.data() + 6 + i * sizeof(IcoEntry), sizeof file_entry);
    std::memcpy(&group_entry, group + 6 + i * sizeof(GroupEntry), sizeof group_entry);
    EXPECT_EQ(group_entry.width, file_entry.width);
    EXPECT_EQ(group_entry.bytes, file_entry.bytes);
    HRSRC image_info = ::FindResourceW(module, MAKEINTRESOURCEW(group_entry.id),
                                       MAKEINTRESOURCEW(3));  // RT_ICON
    ASSERT_NE(image_info, nullptr);
    // Must hold before the comparison below, which reads file_entry.bytes bytes from the resource.
    ASSERT_EQ(::SizeofResource(module, image_info), file_entry.bytes);
    const auto* image =
        static_cast<const char*>(::LockResource(::LoadResource(module, image_info)));
    EXPECT_EQ(std::string(image, file_entry.bytes), ico.substr(file_entry.offset, file_entry.bytes))
        << "image " << i;
  }
  ::FreeLibrary(module);
}

}  // namespace
