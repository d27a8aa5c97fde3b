// Marks what a host may look up in the library by name; everything else stays inside.
#pragma once

#ifdef _WIN32
// Once one symbol is marked for export, the linker exports only the marked ones.
#define BWK_EXPORT __declspec(dllexport)
#else
#define BWK_EXPORT __attribute__((visibility("default")))
#endif
