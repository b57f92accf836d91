---@meta
-- Type definitions of gmcl_tarnic for lua-language-server: add this folder
-- to "workspace.library". docs/scripting.md tells the whole of each function.
-- Paths go in as UTF-8 (or the ANSI code page); names come back in UTF-8.

---The utility module: the local machine's folders, drives and files, and a stopwatch.
---@class TarnicModule
Tarnic = {}

---The 19 file extensions counted as media, without their dot; matched case-sensitively.
---@type string[]
Tarnic.MediaTypes = {}

---The path of the host program (the game's executable).
---@return string path
function Tarnic.GetGameExe() end

---Lists a folder: its subfolders, and its files whose extension is in `MediaTypes`.
---@param folder string a folder path of up to 257 characters
---@return string[]? folders nothing at all when the folder cannot be searched
---@return string[]? media
function Tarnic.FindMedia(folder) end

---@class TarnicDrive
---@field letter string the drive letter, "A" to "Z"
---@field type number the drive's kind, one of the DRIVE_ globals
---@field filesystem string the file-system name, empty when it cannot be read
---@field name string the volume's label, empty when it cannot be read

---The machine's drives, in letter order.
---@return TarnicDrive[] drives
function Tarnic.FindDrives() end

---A file's size, also above 4 GiB (as the nearest 32-bit float).
---@param path string a path of up to 259 characters
---@return number? bytes nothing for a missing file, a folder, a device or a pipe
function Tarnic.GetMediaSize(path) end

---Starts the stopwatch (one for every caller).
function Tarnic.PerformanceStart() end

---The time since `PerformanceStart`, 0 before any start.
---@return number seconds
function Tarnic.PerformanceEnd() end

---Whether a path names a file or folder that exists.
---@param path string a path of up to 259 characters
---@return boolean
function Tarnic.PathExists(path) end

---A drive whose kind cannot be told.
DRIVE_UNKNOWN = 0
---A path that names no drive root.
DRIVE_NO_ROOT_DIR = 1
---A removable drive.
DRIVE_REMOVABLE = 2
---A fixed drive.
DRIVE_FIXED = 3
---A network drive.
DRIVE_REMOTE = 4
---A CD or DVD drive.
DRIVE_CDROM = 5
---A RAM disk.
DRIVE_RAMDISK = 6
