// A library that carries only the round-trip source's resources.
extern "C" __attribute__((visibility("default"))) int fixture_marker() { return 1; }
