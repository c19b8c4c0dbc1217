#include <cstdio>

int main() {
    std::printf("corvelimport %s\n", CORVELINT_VERSION);
    return 0;
}
