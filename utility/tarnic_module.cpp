// Start and close of gmcl_tarnic: builds the Tarnic table, its MediaTypes
// list and the drive-type globals.
#include <windows.h>

#include "media_types.h"
#include "module_entry.h"
#include "script_args.h"
#include "tarnic_functions.h"

namespace {

const ScriptFunction kFunctions[] = {
    {"GetGameExe", GetGameExe},
    {"FindMedia", FindMedia},
    {"FindDrives", FindDrives},
    {"GetMediaSize", GetMediaSize},
    {"PerformanceStart", PerformanceStart},
    {"PerformanceEnd", PerformanceEnd},
    {"PathExists", PathExists},
};

struct DriveType {
    const char* name;
    UINT code;
};

const DriveType kDriveTypes[] = {
    {"DRIVE_UNKNOWN", DRIVE_UNKNOWN}, {"DRIVE_NO_ROOT_DIR", DRIVE_NO_ROOT_DIR}, {"DRIVE_REMOVABLE", DRIVE_REMOVABLE},
    {"DRIVE_FIXED", DRIVE_FIXED},     {"DRIVE_REMOTE", DRIVE_REMOTE},           {"DRIVE_CDROM", DRIVE_CDROM},
    {"DRIVE_RAMDISK", DRIVE_RAMDISK},
};

}  // namespace

int ModuleStart(LuaState state)
{
    HostOf(state)->CreateGlobalTable("Tarnic");

    ILuaHostObject* tarnic = HostOf(state)->FindGlobal("Tarnic");
    if (tarnic != nullptr) {
        SetFunctions(tarnic, kFunctions);

        ILuaHostObject* types = HostOf(state)->CreateTable();
        if (types != nullptr) {
            for (int i = 1; i <= kMediaTypeCount; ++i) types->SetIndexText(static_cast<float>(i), g_mediaTypes[i - 1]);
            tarnic->SetFieldObject("MediaTypes", types);
        }
    }

    // The codes GetDriveTypeA returns, for comparing FindDrives' "type".
    for (const DriveType& drive : kDriveTypes)
        HostOf(state)->SetGlobalNumberValue(drive.name, static_cast<float>(drive.code));
    return 0;
}

// Everything lives in the host's Lua state; nothing to take down.
int ModuleClose(LuaState)
{
    return 0;
}
