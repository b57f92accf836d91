// Windows reads each module's version resource back as Explorer's file
// properties show it: the fixed version numbers, and the strings of the
// language the resource names.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "expect.h"

namespace {

// One module to check: its file name in each folder, and the InternalName and FileDescription
// strings its resource must hold.
struct Module {
    const char* file;
    const char* name;
    const char* description;
};

// Each folder given on the command line is checked for both entries; the descriptions are macros
// the build supplies.
const Module kModules[] = {
    {"gmcl_velmora.dll", "gmcl_velmora", VELMORA_DESCRIPTION},
    {"gmcl_tarnic.dll", "gmcl_tarnic", TARNIC_DESCRIPTION},
};

// The value of a string of the resource's first language, or "(none)".
std::string StringValue(std::vector<char>& data, const char* key)
{
    // Matches the layout of one entry of the Translation value, a language then a code page; only
    // the first entry is read.
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;

    UINT size = 0;
    // Gives back placeholder text instead of failing, so the caller's mismatch message shows what
    // was found; the size check ensures at least one full entry.
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &size) ||
        size < sizeof(Translation)) {
        return "(no translation)";
    }
    char path[128];
    // The key path is the two WORDs as eight hex digits, e.g. language 0x0409 and code page 0x04b0
    // with key "FileVersion" give \StringFileInfo\040904b0\FileVersion.
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation->language, translation->codePage,
                  key);
    char* value = nullptr;
    // value points inside data; returning it as std::string copies the text while data is still
    // alive.
    if (!VerQueryValueA(data.data(), path, reinterpret_cast<void**>(&value), &size) || !value) return "(none)";
    return value;
}

// Failed checks are recorded and the rest still run; it returns early only where later steps would
// have nothing to read.
void CheckModule(const std::string& folder, const Module& module)
{
    std::string path = folder + "\\" + module.file;
    DWORD ignored = 0;
    // Zero means the file has no version resource or could not be read; the error code goes into
    // the message.
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (!Expect(size > 0, __LINE__, "%s: no version resource (error %lu)", module.file, GetLastError())) return;
    std::vector<char> data(size);
    if (!Expect(GetFileVersionInfoA(path.c_str(), 0, size, data.data()), __LINE__, "%s: GetFileVersionInfoA failed",
                module.file)) {
        return;
    }

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The root query yields the fixed block; the size check keeps the field reads inside what was
    // returned.
    if (!Expect(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize) &&
                    fixedSize >= sizeof(VS_FIXEDFILEINFO),
                __LINE__, "%s: no fixed file information", module.file)) {
        return;
    }
    // Packs the version as the fixed block does, e.g. 1.2.3 gives MS 0x00010002 and LS 0x00030000,
    // with the fourth part zero.
    const DWORD kMs = (VERSION_MAJOR << 16) | VERSION_MINOR;
    const DWORD kLs = VERSION_PATCH << 16;
    Expect(fixed->dwSignature == 0xFEEF04BD, __LINE__, "%s: signature %08lx", module.file, fixed->dwSignature);
    Expect(fixed->dwFileVersionMS == kMs && fixed->dwFileVersionLS == kLs, __LINE__,
           "%s: file version %08lx %08lx, expected %08lx %08lx", module.file, fixed->dwFileVersionMS,
           fixed->dwFileVersionLS, kMs, kLs);
    Expect(fixed->dwProductVersionMS == kMs && fixed->dwProductVersionLS == kLs, __LINE__,
           "%s: product version %08lx %08lx", module.file, fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    Expect(fixed->dwFileType == VFT_DLL, __LINE__, "%s: file type %lu", module.file, fixed->dwFileType);

    const struct {
        const char* key;
        std::string expected;
    } kStrings[] = {
        {"FileVersion", VERSION_LABEL},
        {"ProductVersion", VERSION_LABEL},
        {"ProductName", "velmora"},
        {"FileDescription", module.description},
        {"InternalName", module.name},
        {"OriginalFilename", module.file},
        {"CompanyName", "the gmcl_velmora authors"},
        {"LegalCopyright", COPYRIGHT ", MIT License"},
    };

    for (const auto& string : kStrings) {
        std::string got = StringValue(data, string.key);
        Expect(got == string.expected, __LINE__, "%s: %s is \"%s\", expected \"%s\"", module.file, string.key,
               got.c_str(), string.expected.c_str());
    }
}

}  // namespace

// Arguments: the scratch folder (unused), then each folder that holds both modules.
int main(int argc, char** argv)
{
    // argv[1] is the scratch folder and is skipped; with no module folder the failure is recorded
    // and the loop does not run.
    Expect(argc > 2, __LINE__, "no module folder given");
    for (int i = 2; i < argc; i++) {
        for (const Module& module : kModules) CheckModule(argv[i], module);
    }
    // The exit status is whatever ExpectSummary reports over all the checks above.
    return ExpectSummary();
}
