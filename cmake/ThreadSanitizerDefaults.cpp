// Linked into every program of a thread-sanitizer build.

// The system libraries are not instrumented, and the locks and atomics they
// use internally are invisible to the sanitizer, so it takes the memory they
// hand from one thread to the next for raced on:
// - glib's slice allocator and locks (pango's shared shaping buffer) are
//   futex-based, harfbuzz's and fontconfig's name tables lock-free: reports
//   whose stacks pass through them are dropped;
// - Qt spreads its image work over a thread pool of its own: what Qt itself
//   does in memory is not checked;
// - a call queued to the GUI thread travels through Qt's event queue: the
//   data handed over that way is not checked;
// - the C library's loader gives a finished thread's thread-local blocks to
//   the next thread through its own cache of thread stacks.
// glib, harfbuzz and fontconfig never call our code, and Qt's exclusion
// covers only the library's own memory work, so races between our own
// threads on our own data are still reported.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libglib-2.0.so\n"
           "race:libharfbuzz.so\n"
           "race:libfontconfig.so\n"
           "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n"
           "race:invokeMethod\n"
           "race:_dl_deallocate_tls\n";
}
