// A module marked as a debug build, the engine's way: it exports "BuiltDebug".
extern "C" __declspec(dllexport) void BuiltDebug() {}
