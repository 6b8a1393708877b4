// Linked into every program of a sanitizer build.

// System libraries are built without frame pointers; the slower unwinder
// sees through them, so a leak is told apart by who called the library.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

// A clean run says nothing: the list of suppressions used would otherwise land
// on the standard error that tests and callers compare.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

// Leaks reported here belong to system libraries, not to this program:
// fontconfig and pango keep their caches for the life of the process, and
// FreeImage's writers lose a small block when a write fails (a full disk).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpango\n"
           "leak:libharfbuzz.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:FreeImage_SaveToHandle\n";
}
