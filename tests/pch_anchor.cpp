// The translation unit the tests' precompiled header is made for (test_pch in
// tests/CMakeLists.txt); it holds nothing of its own.
