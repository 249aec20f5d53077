// An empty library: a module whose folder the constraint reader looks in.
extern "C" int modeldata_probe() { return 0; }
