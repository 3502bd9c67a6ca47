// Runtime options of the sanitizer builds, compiled into every test program of
// such a build, so that ctest, test discovery and a test program started by
// hand all run with the same options. Options given in the environment
// (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS, TSAN_OPTIONS) are read after these
// and win.

extern "C" {

#if defined(__SANITIZE_ADDRESS__) || defined(VANTELO_SANITIZE_ADDRESS)
const char *__asan_default_options()
{
	return "detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1";
}

const char *__ubsan_default_options()
{
	return "print_stacktrace=1:halt_on_error=1";
}

const char *__lsan_default_options()
{
	return "suppressions=" VANTELO_SANITIZER_DIR "/lsan.supp:print_suppressions=0";
}
#endif

#if defined(__SANITIZE_THREAD__) || defined(VANTELO_SANITIZE_THREAD)
// Qt is not built with the sanitizer: its locks are futexes ThreadSanitizer
// cannot see, so the allocations Qt makes on one thread and frees on another
// (the image work of its thread pool) look like races. The interceptors called
// from Qt and the other system libraries are therefore not checked
// (ignore_noninstrumented_modules); every access made by the plug-in, the
// host stand-in and the tests still is.
const char *__tsan_default_options()
{
	return "suppressions=" VANTELO_SANITIZER_DIR "/tsan.supp:ignore_noninstrumented_modules=1:"
	       "second_deadlock_stack=1:print_suppressions=0";
}
#endif
}
