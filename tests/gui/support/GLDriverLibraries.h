// Keeps Mesa's software GL driver loaded until the process ends, for tests of
// OpenGL widgets under LeakSanitizer.
//
// The GL library unloads its driver when the display closes, before
// LeakSanitizer looks; the driver's allocations for the life of the process
// then come from an unknown module, which no suppression can name. Kept
// loaded, they match the driver's line in tools/lsan.supp.
#pragma once

class GLDriverLibraries
{
public:
    // Call before the first GL context is made; true when the driver was found.
    static bool keepLoaded();
};
