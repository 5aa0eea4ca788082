// A program's resources as Windows reads them from an executable that links
// them, as tarvik.exe and tarvik-cli.exe do, each with a version block of its
// own.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads the running executable's own version resource, located by the path GetModuleFileNameW
// gives for a null module; returns an empty block when the file has none or it cannot be read.
std::vector<unsigned char> OwnVersionBlock() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    std::vector<unsigned char> block(GetFileVersionInfoSizeW(path, &ignored));
    if (block.empty() ||
        !GetFileVersionInfoW(path, 0, static_cast<DWORD>(block.size()), block.data())) {
        block.clear();
    }
    return block;
}

// Looks the name up in the US English, UTF-16 string table (0409, 04b0); returns an empty string
// when the entry is missing or empty.
std::wstring VersionString(std::vector<unsigned char>& block, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) {
        return {};
    }
    // The returned length counts the terminating null, so "Tarvik" gives 7 and the string keeps 6
    // characters.
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

TEST(WindowsResourcesTest, TheVersionBlockNamesTheProgram) {
    std::vector<unsigned char> block = OwnVersionBlock();
    ASSERT_FALSE(block.empty());
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(VersionString(block, L"FileVersion"), L"1.0.0.1");
    EXPECT_EQ(VersionString(block, L"ProductName"), L"Tarvik");
    EXPECT_EQ(VersionString(block, L"FileDescription"), EXPECTED_DESCRIPTION);
    EXPECT_EQ(VersionString(block, L"InternalName"), EXPECTED_FILE_NAME);
    EXPECT_EQ(VersionString(block, L"OriginalFilename"), EXPECTED_FILE_NAME);
}

TEST(WindowsResourcesTest, TheIconAndTheManifestAreThere) {
    const HMODULE self = GetModuleHandleW(nullptr);
    EXPECT_NE(LoadIconW(self, MAKEINTRESOURCEW(128)), nullptr);
    // Resource type 24 is RT_MANIFEST, and id 1 is the manifest the loader applies to an
    // executable.
    const HRSRC manifest = FindResourceW(self, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifest, nullptr);
    const auto* text = static_cast<const char*>(LockResource(LoadResource(self, manifest)));
    // Manifest data carries no terminating null, so SizeofResource bounds the string.
    const std::string xml(text, SizeofResource(self, manifest));
    EXPECT_NE(xml.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(xml.find("asInvoker"), std::string::npos);
    EXPECT_NE(xml.find("PerMonitorV2"), std::string::npos);
}

}  // namespace
