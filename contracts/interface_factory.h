// The engine's interface factory: each engine module (and each client
// module) exports one as "CreateInterface", which gives the object a version
// name stands for, or null.
#pragma once

// returnCode, when not null, gets 0 when the name was found and 1 when not.
typedef void* (*CreateInterfaceFn)(const char* name, int* returnCode);
