#include <cstdio>

// Placeholder until the headless runner lands.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kiv-batch BATCHFILE\n");
        return 2;
    }
    return 0;
}
