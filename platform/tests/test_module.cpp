// A shared library for the module tests: one exported function with a known result.
extern "C" __attribute__((visibility("default"))) int platform_test_module_answer() {
    return 42;
}
