// A module for the dynamic linker's tests: two exported entries a service can name.
extern "C" __attribute__((visibility("default"))) int newPlant() {
    return 1;
}
extern "C" __attribute__((visibility("default"))) int objectIsAPlant() {
    return 2;
}
