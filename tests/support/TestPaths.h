// Folders the tests read from and write to. They are compiled once into a
// small library, not passed as definitions to every test file, so a test
// file compiles to the same object in every checkout and the compiler
// cache can share it.
#pragma once

const char* KivTestDataDir();
const char* KivBinaryDir();
const char* KivSourceDir();

#define KIV_TEST_DATA KivTestDataDir()
#define KIV_BINARY_DIR KivBinaryDir()
#define KIV_SOURCE_DIR KivSourceDir()
