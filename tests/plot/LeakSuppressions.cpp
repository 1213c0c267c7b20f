// Fontconfig, loaded by cairo for the plot texts, keeps a few process-wide
// allocations to the end; the leak checker of sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
