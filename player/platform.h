// Facts about the Windows implementation the module runs on.
#pragma once

// Whether the module runs under Wine rather than Windows (Wine's ntdll
// exports wine_get_version; Windows' does not). Asked once, then remembered.
bool RunningOnWine();
