// A library that carries only the dialog templates of dialog_templates.rcs.
extern "C" __attribute__((visibility("default"))) int dialog_fixture_marker() { return 1; }
